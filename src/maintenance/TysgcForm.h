#pragma once
#include "widgets/progress_window.h"

#include <functional>

// The small borderless window shown while compaction or data clearing runs, above the window
// that started it.
class TysgcForm : public ProgressWindow {
    Q_OBJECT
public:
    explicit TysgcForm(QWidget* parent = nullptr);
    // Shows the window with its caption and text and lets it paint before the work starts.
    void begin(const QString& caption, const QString& text);
    // Runs a step on a worker thread while this window keeps painting and the other windows wait
    // unpainted; the step's exception is passed on here.
    void runLongStep(const std::function<void()>& step);
};

extern TysgcForm* ysgcForm;
