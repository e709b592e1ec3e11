#pragma once

#include <QString>

#include <functional>

namespace lantrov::ui {

// Hands a web address to the desktop's default browser; failures are not reported.
void Open_Url(const QString& url);

// Puts another opener in place (empty: the desktop's again); tests record the addresses.
void Set_Url_Opener(std::function<void(const QString&)> opener);

}  // namespace lantrov::ui
