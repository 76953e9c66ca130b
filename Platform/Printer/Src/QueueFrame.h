// The message of the printer queue's channel: "CVQ1", the title's length
// (4 bytes) and bytes, the PDF file's length (8 bytes) and bytes, in the
// machine's byte order (both ends run on one machine). The listener answers
// with one byte.
#pragma once

#include <string>

namespace Printer::Detail {

constexpr char QueueAnswerTaken = 'T';
constexpr char QueueAnswerNoneWaiting = 'N';

bool WriteQueueJob(int socket, const std::string& title, const std::string& pdf);
// False for a message that is cut short, too long or of another kind.
bool ReadQueueJob(int socket, std::string& title, std::string& pdf);

} // namespace Printer::Detail
