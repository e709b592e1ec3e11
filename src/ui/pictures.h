#pragma once

#include <QIcon>

namespace lantrov::ui {

// The pictures of the picture buttons, drawn in code: no theme lookup and no
// image files, so windows open quickly and look alike on every desktop.
enum class Picture { Info, Options, Close, New, Open, Parameters, Network, Download, Ok, Cancel, Previous, Next, Refresh, Logo };

QIcon Picture_Icon(Picture picture, int size);

}  // namespace lantrov::ui
