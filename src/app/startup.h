#pragma once
// From process start to the login window: settings, splash, data module, windows, input method.
#include <QString>

class QApplication;

namespace qv::ui {
// Applies the application font, the Chinese texts of the standard buttons and the title.
void prepareApplication(QApplication& app);
// Opens (or creates) the database and creates every window. Shows the error and returns false
// when the database cannot be opened.
bool startProgram(bool showSplash);
}
