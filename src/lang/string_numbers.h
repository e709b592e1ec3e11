#pragma once

// The numbers of the string table's texts, named after the control or message
// that shows them, one namespace a window. Windows look their texts up by
// these names only, so a window can be read against its list of texts.
namespace lantrov::lang::str {

// ---- main window, new and open dialogs, options dialog
// (names to come with the windows' move to named texts)

// ---- communication parameter window

}  // namespace lantrov::lang::str
