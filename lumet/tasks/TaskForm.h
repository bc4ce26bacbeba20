// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class IFileOpenDialog;
class QComboBox;

namespace lumet {

namespace Ui {
class TTaskForm;
}

// What the task wizard works with. Not owned; all must outlive it.
struct TaskFormServices
{
    IFileOpenDialog* openDialog = nullptr; // OpenDialog1
    // The sound library's ring names (empty when it is missing, after its
    // message) and the playing of one ring.
    std::function<QStringList()> ringNames;
    std::function<void(int index)> playRing;
};

// The task wizard: creates or changes one task line page by page. The caller
// sets TaskLine (empty for a new task), runs the dialog and, when it ends
// with Accepted ("Finish"), takes the new TaskLine.
class TTaskForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTaskForm(TaskFormServices services, QWidget* parent = nullptr);
    ~TTaskForm() override;

    // The exchange field: a task line in, the built line out (empty unless
    // the last page was reached).
    QString TaskLine;

    // Fills the ring lists once.
    void FormCreate();
    // Fills every page from TaskLine and shows page 0.
    void FormShow();
    // Builds TaskLine from the controls when the last page is shown, else
    // empties it. Runs whenever the dialog ends.
    void FormClose();

    void ButtonNextClick();
    void ButtonBackClick();
    void ButtonCancelClick();
    // The buttons for the page on show.
    void UpdatePage();
    // The lines of the last page, each ended by CR LF, from the controls.
    QString BuildSummary() const;
    // The task line that the controls describe.
    QString BuildTaskLine() const;

    int currentPage() const;
    // The action the selected radio button stands for (TaskAction).
    int selectedAction() const;

    // Handlers of the pages' controls.
    void EditTitleChange();
    void RadioCycleClick();
    void EditFileChange();
    void ButtonSelectFileClick();
    void RadioClockRingClick();
    void RadioClockMusicClick();
    void EditMusicChange();
    void ButtonOpenMusicClick();
    void ButtonPlayRingClick();
    void MemoHintChange();
    void CheckBoxHintSoundClick();
    void RadioHintRingClick();
    void RadioHintMusicClick();
    void EditHintMusicChange();
    void ButtonOpenHintMusicClick();
    void ButtonPlayHintRingClick();

    static QString anyFileFilter();   // "any files(*.*)|*.*"
    static QString soundFileFilter(); // "MP3 and WAV Files(*.mp3;*.wav)|*.mp3;*.wav"

    Ui::TTaskForm& ui() { return *m_ui; }

    // Opening the wizard (hidden to shown) fills it; the window system
    // showing it again, after a minimise, does not.
    void setVisible(bool visible) override;

public Q_SLOTS:
    void done(int result) override;

private:
    void showPage(int page);
    void focusPage();
    int selectedCycle() const;
    QString hintText() const;
    void fillFromLine();
    void setRingItem(QComboBox* combo, const QString& reference);
    void updateHintSoundControls();
    // The file dialog opened where `field`'s file, or else `last`, lies
    // (`preferred`, else home, when neither's folder is there); a chosen
    // file becomes `last`. Empty when cancelled.
    QString chooseFile(const QString& field, const QString& filter, QString& last,
                       const QString& preferred);

    std::unique_ptr<Ui::TTaskForm> m_ui;
    TaskFormServices m_services;
    bool m_finish = false; // ButtonNext reads "Finish" and carries OK
    QString m_lastFile;    // the program or document chosen last
    QString m_lastSound;   // the alarm or reminder sound chosen last
};

} // namespace lumet
