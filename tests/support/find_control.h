#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace lantrov::test {

// The control below `window` with the object name `name`, found as a user's
// tool finds it. Throws, failing the test, when there is none of that kind.
template <class Control = QWidget>
Control* Find(const QObject* window, const char* name)
{
    auto* control = window->findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr) throw std::logic_error(std::string("no control named ") + name);
    return control;
}

}  // namespace lantrov::test
