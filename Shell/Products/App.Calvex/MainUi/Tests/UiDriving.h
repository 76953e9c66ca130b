// Driving the program's dialogs offscreen as a user would: the file dialog
// that is up now, and a user who acts on it from a timer while it runs.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace MainUiTest {

inline QFileDialog* ShownFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

inline QLineEdit* NameBox(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Calls the step every 30 ms while a file dialog is up; the step answers
// true when it is done with the dialog (after 200 calls the dialog is closed).
class CUser {
public:
    explicit CUser(std::function<bool(QFileDialog&, int)> step) : step(std::move(step)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QFileDialog* dialog = ShownFileDialog();
            if (dialog == nullptr || done) {
                return;
            }
            if (++calls > 200) {
                dialog->reject();
                return;
            }
            done = this->step(*dialog, calls);
        });
        timer.start(30);
    }

private:
    std::function<bool(QFileDialog&, int)> step;
    QTimer timer;
    int calls = 0;
    bool done = false;
};

} // namespace MainUiTest
