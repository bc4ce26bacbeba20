// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TaskScheduler.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace lumet {

namespace Ui {
class THintForm;
}

// The reminder window: a borderless framed picture with the reminder text in
// it and a "Close" link. Dragging the picture with any button moves it. One
// instance lives for the whole run and is reused for every reminder.
class THintForm : public QDialog, public IHintWindow
{
    Q_OBJECT

public:
    explicit THintForm(QWidget* parent = nullptr);
    ~THintForm() override;

    // The text of the next showing; CR LF pairs start new lines.
    QString HintText;

    // IHintWindow
    void setHintText(const QString& text) override;
    bool isHintShown() const override { return isVisible(); }
    void showHintModal() override { exec(); }

    void setVisible(bool visible) override;

    // Puts the size and the positions of the parts in place.
    void FormCreate();
    // Fills the text area from HintText.
    void FormShow();
    // A button pressed on the picture: the window manager moves the window
    // with the mouse until the button is released.
    void Image1MouseDown();
    // The link: closes the window, which ends its modal showing.
    void Label1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // For a while after each showing, and after a newer reminder replaced
    // the text, the window is raised (and given the focus) again and again:
    // the programs and documents that tasks of the same minute open map
    // their windows after it, over it. Then it is a normal window again.
    void keepRaisedForAWhile();
    void raiseOverNewWindows();

    std::unique_ptr<Ui::THintForm> m_ui;
    QTimer m_raise;
    QElapsedTimer m_raisingFor;
};

} // namespace lumet
