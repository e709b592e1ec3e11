#pragma once

#include <chrono>
#include <string>

namespace lantrov::update {

// Starts the program file `NomeSW` with the command-line text `Parameter` and
// waits until it ends or `limit` has passed; a program still running then is
// left running (and reaped in the background once it ends). Reports nothing:
// a program that cannot be started returns at once.
//
// `Parameter` is split into arguments as a Windows program reads its command
// line: blanks and tabs separate arguments outside double quotes; a double
// quote opens or closes a quoted part and is itself dropped, so "a b" is one
// argument and "" an empty one; backslashes are literal except before a double
// quote, where each pair gives one backslash and an odd last one makes the
// quote literal (\" gives ", "C:\dir\\" gives C:\dir\).
//
// `tipo` true starts the program hidden: its standard input and outputs are
// /dev/null and QT_QPA_PLATFORM=offscreen keeps a Qt program from showing
// windows. False lets it inherit the terminal and the environment.
void Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(150000));

}  // namespace lantrov::update
