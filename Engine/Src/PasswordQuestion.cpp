/*
 * Relays a password question to the callback held in the context and keeps the last answer for
 * comparison on the next attempt.
 */
#include "PasswordQuestion.h"

#include "OxObj/AnsiString.h"

namespace Engine {

bool AskAddImagesCallback(void* context, int attempt, std::string& password) {
    auto* question = static_cast<CPasswordQuestion*>(context);
    OxObj::CString answer;
    if (question->callback->RequestPassword(question->path, answer) != PA_Given) {
        return false;
    }
    password = answer.Ptr();
    // Without the attempt test, an empty first answer would match the initially empty previous.
    if (attempt > 0 && password == question->previous) {
        question->repeated = true;
        return false;
    }
    question->previous = password;
    return true;
}

} // namespace Engine
