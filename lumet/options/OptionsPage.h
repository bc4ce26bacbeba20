// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/Settings.h"

#include <QPixmap>
#include <QString>

#include <functional>

class QWidget;

namespace lumet {

struct OptionsFormServices;
namespace Ui {
class TOptionsForm;
}

// What every page of the options dialog shares with its frame: the
// controls, the services, the user's data folder and the frame's way of
// reporting a step that failed. All owned by the frame.
struct OptionsPageContext
{
    Ui::TOptionsForm& ui;
    const OptionsFormServices& services;
    QWidget& dialog;         // the parent of the dialogs a page opens
    const QString& dataDir;  // set by the frame's FormCreate, ends in "/"
    Settings::Report report; // a message box over the dialog
    // Runs a step; an error it throws is reported and the caller goes on.
    // Returns whether the step finished.
    std::function<bool(const std::function<void()>&)> runStep;
};

// One page of the options dialog. At each opening the frame lets every page
// load its values from the one open settings key, in page order, then fill
// its controls (and read its own files); OK lets every page write its values
// into one batch, in the same order. A page holds only what it read at the
// last opening and what OK wrote.
class OptionsPage
{
public:
    explicit OptionsPage(const OptionsPageContext& context) : m_context(context) {}
    virtual ~OptionsPage() = default;
    OptionsPage(const OptionsPage&) = delete;
    OptionsPage& operator=(const OptionsPage&) = delete;

    // Not called when the key does not open: the page keeps what it held.
    virtual void load(const Settings::ReportingReader& settings) = 0;
    virtual void fill() = 0;
    // Takes the values from the controls and writes them.
    virtual void save(TRegistry& key) = 0;

protected:
    Ui::TOptionsForm& ui() const { return m_context.ui; }
    const OptionsPageContext& context() const { return m_context; }
    void report(const QString& message) const
    {
        if (m_context.report)
            m_context.report(message);
    }
    bool runStep(const std::function<void()>& step) const { return m_context.runStep(step); }

private:
    const OptionsPageContext& m_context;
};

// A box that cannot be used shows the dialog's face instead of the window
// colour, so it reads as part of the dialog.
void ShowAsUsable(QWidget* box, bool usable);

// The dialog's pictures, drawn from its SVG art at `size` pixels square.
QPixmap RenderOptionsPicture(const QString& name, int size);
inline constexpr int kOptionsImageSize = 16;

} // namespace lumet
