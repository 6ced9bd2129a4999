#pragma once
// Creates every window of the program once, in the fixed order of start-up, and keeps them
// for the whole run. Each window is reached through its global instance (mainForm, LoginForm, …).
namespace qv::ui {
void createAllWindows();
void destroyAllWindows();
}
