// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskForm.h"

#include "TaskLine.h"
#include "TaskWizardPath.h"
#include "platform/FileOpenDialog.h"
#include "shared/ChooserFolder.h"
#include "ui_TaskForm.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

namespace lumet {

namespace {

// Hint texts keep CR LF between their lines; the text box uses LF alone.
QString toBoxText(QString text)
{
    // The pairs go first: "a\r\nb" becomes "a\nb", whereas replacing single CRs first would give
    // "a\n\nb", an extra empty line. The second step catches a CR that stands alone.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString fromBoxText(QString text)
{
    // Expects LF alone, as the text box returns it; a CR already in front of the LF would be
    // doubled.
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString ringReference(int index)
{
    // The third ring (index 2) is written "_2". The leading "_" is what fillFromLine uses to tell
    // a ring from a sound file path.
    return QLatin1Char('_') + QString::number(index);
}

} // namespace

TTaskForm::TTaskForm(TaskFormServices services, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TTaskForm>()), m_services(std::move(services))
{
    // Creates the widgets, so nothing may touch m_ui's members before it.
    m_ui->setupUi(this);
    setFixedSize(379, 335);
    // The same system short format that ShortDateText writes and ReadShortDate parses, so the
    // picker shows a date the way the task line stores it.
    m_ui->DateTimePicker1->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    // The summary reads as part of the dialog, not as a text to edit.
    QPalette face = m_ui->MemoFinish->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    m_ui->MemoFinish->setPalette(face);

    // In a radio group a change makes two buttons emit toggled, one going off and one going on.
    // Passing on only the checked one runs a single handler per change. Unlike clicked, toggled
    // also fires when fillFromLine or FormShow sets a choice from code.
    auto onChecked = [this](QAbstractButton* button, void (TTaskForm::*handler)()) {
        connect(button, &QAbstractButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                (this->*handler)();
        });
    };
    for (QAbstractButton* radio :
         {m_ui->RadioCycle1, m_ui->RadioCycle2, m_ui->RadioCycle3, m_ui->RadioCycle4})
        onChecked(radio, &TTaskForm::RadioCycleClick);
    onChecked(m_ui->RadioClockRing, &TTaskForm::RadioClockRingClick);
    onChecked(m_ui->RadioClockMusic, &TTaskForm::RadioClockMusicClick);
    onChecked(m_ui->RadioHintRing, &TTaskForm::RadioHintRingClick);
    onChecked(m_ui->RadioHintMusic, &TTaskForm::RadioHintMusicClick);
    // Connected directly, without the checked filter, because unticking has to disable the sound
    // controls just as ticking enables them.
    connect(m_ui->CheckBoxHintSound, &QCheckBox::toggled, this, &TTaskForm::CheckBoxHintSoundClick);

    // These signals also fire when code sets the text, so filling the form changes ButtonNext on
    // behalf of pages that are not on show. FormShow ends with showPage(0) for that reason.
    connect(m_ui->EditTitle, &QLineEdit::textChanged, this, &TTaskForm::EditTitleChange);
    connect(m_ui->EditFile, &QLineEdit::textChanged, this, &TTaskForm::EditFileChange);
    connect(m_ui->EditMusic, &QLineEdit::textChanged, this, &TTaskForm::EditMusicChange);
    connect(m_ui->EditHintMusic, &QLineEdit::textChanged, this, &TTaskForm::EditHintMusicChange);
    connect(m_ui->MemoHint, &QPlainTextEdit::textChanged, this, &TTaskForm::MemoHintChange);

    connect(m_ui->ButtonSelectFile, &QToolButton::clicked, this, &TTaskForm::ButtonSelectFileClick);
    connect(m_ui->ButtonOpenMusic, &QToolButton::clicked, this, &TTaskForm::ButtonOpenMusicClick);
    connect(m_ui->ButtonOpenHintMusic, &QToolButton::clicked, this,
            &TTaskForm::ButtonOpenHintMusicClick);
    connect(m_ui->ButtonPlayRing, &QToolButton::clicked, this, &TTaskForm::ButtonPlayRingClick);
    connect(m_ui->ButtonPlayHintRing, &QToolButton::clicked, this,
            &TTaskForm::ButtonPlayHintRingClick);
    connect(m_ui->ButtonNext, &QPushButton::clicked, this, &TTaskForm::ButtonNextClick);
    connect(m_ui->ButtonBack, &QPushButton::clicked, this, &TTaskForm::ButtonBackClick);
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, &TTaskForm::ButtonCancelClick);

    // The ring lists must be filled before the first FormShow, which selects entries in them.
    FormCreate();
}

// Defined here, where ui_TaskForm.h is included: the header only forward-declares Ui::TTaskForm,
// and unique_ptr needs the complete type to delete it.
TTaskForm::~TTaskForm() = default;

QString TTaskForm::anyFileFilter()
{
    // Label and pattern are separated by "|"; the string goes to IFileOpenDialog::openFile
    // unchanged.
    return QStringLiteral("any files(*.*)|*.*");
}

QString TTaskForm::soundFileFilter()
{
    return QStringLiteral("MP3 and WAV Files(*.mp3;*.wav)|*.mp3;*.wav");
}

void TTaskForm::FormCreate()
{
    // Fetched once for both lists, so an index means the same ring in either of them and in a
    // stored "_n" reference. Without the ringNames service both lists stay empty.
    const QStringList rings = m_services.ringNames ? m_services.ringNames() : QStringList();
    m_ui->ComboBoxRing->clear();
    m_ui->ComboBoxRing->addItems(rings);
    m_ui->ComboBoxHintRing->clear();
    m_ui->ComboBoxHintRing->addItems(rings);
}

int TTaskForm::currentPage() const
{
    return m_ui->PageControl1->currentIndex();
}

int TTaskForm::selectedAction() const
{
    if (m_ui->RadioAction1->isChecked())
        return TaskAction::TurnOff;
    if (m_ui->RadioAction2->isChecked())
        return TaskAction::Restart;
    if (m_ui->RadioAction3->isChecked())
        return TaskAction::RunProgram;
    if (m_ui->RadioAction4->isChecked())
        return TaskAction::AlarmClock;
    // Also the answer when no action button is checked, matching fillFromLine, which selects
    // RadioAction5 for an action it does not know.
    return TaskAction::Hint;
}

int TTaskForm::selectedCycle() const
{
    if (m_ui->RadioCycle1->isChecked())
        return TaskCycle::EveryDay;
    if (m_ui->RadioCycle2->isChecked())
        return TaskCycle::EveryWeek;
    if (m_ui->RadioCycle3->isChecked())
        return TaskCycle::EveryMonth;
    // RadioCycle4, or no cycle button at all.
    return TaskCycle::AssignedTime;
}

QString TTaskForm::hintText() const
{
    // The stored text has CR LF between lines, so the box's LF is widened again here: "a\nb"
    // leaves as "a\r\nb", which EscapeTaskText then writes as "a\r\nb" spelled out with
    // backslashes.
    return fromBoxText(m_ui->MemoHint->toPlainText());
}

void TTaskForm::setVisible(bool visible)
{
    // A show event comes with every restore from a minimise too, and would
    // throw the user's page and input away.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

// A ring number that is no number, or beyond the list, opens on the first
// ring rather than on none.
void TTaskForm::setRingItem(QComboBox* combo, const QString& reference)
{
    // Both callers have checked for the leading "_", which mid(1) drops. With three rings "_2"
    // selects the last one, while "_3", "_-1" and "_x" all select the first.
    const int index = TaskNumber(QStringView(reference).mid(1)).value_or(0);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

void TTaskForm::FormShow()
{
    // Cleared before filling, since the same form may be shown again after ending on its last
    // page.
    m_finish = false;
    // A new task. The controls are set one by one because they may still hold the values of an
    // earlier showing.
    if (TaskLine.isEmpty()) {
        m_ui->RadioAction1->setChecked(true);
        m_ui->EditTitle->clear();
        m_ui->RadioCycle1->setChecked(true);
        m_ui->ComboBoxWeek->setCurrentIndex(0);
        m_ui->UpDownDate->setValue(1);
        m_ui->DateTimePicker1->setDate(QDate::currentDate());
        m_ui->UpDownHour->setValue(0);
        m_ui->UpDownMinute->setValue(0);
        m_ui->EditFile->clear();
        m_ui->RadioClockRing->setChecked(true);
        m_ui->ComboBoxRing->setCurrentIndex(0);
        m_ui->EditMusic->clear();
        m_ui->MemoHint->clear();
        m_ui->CheckBoxHintSound->setChecked(false);
        m_ui->RadioHintRing->setChecked(true);
        m_ui->ComboBoxHintRing->setCurrentIndex(0);
        m_ui->EditHintMusic->clear();
        m_ui->MemoFinish->clear();
        m_ui->CheckBoxActivedTask->setChecked(true);
    } else {
        fillFromLine();
    }
    // The handlers of the selected choices, so that the enabled states match
    // them even where the choice did not change.
    RadioCycleClick();
    // Sets the enabled states of the ring list, the path box and their buttons for the alarm page.
    if (m_ui->RadioClockRing->isChecked())
        RadioClockRingClick();
    else
        RadioClockMusicClick();
    CheckBoxHintSoundClick();
    // Must come last. The handlers above and the text changes during filling have switched
    // ButtonNext by the rules of other pages; going to page 0 turns it on again.
    showPage(0);
}

void TTaskForm::fillFromLine()
{
    // Returns decoded text, with escapes already resolved, so nothing below unescapes again.
    auto field = [this](int n) { return ReadTaskField(TaskLine, n); };
    // A missing or unreadable action counts as 0 and, like any other value outside 1-4, selects
    // RadioAction5. The action has to be set before the content is placed, because the code
    // further down asks these radio buttons what the content means.
    const int action = TaskNumber(field(TaskField::Action)).value_or(0);
    QRadioButton* actions[] = {m_ui->RadioAction1, m_ui->RadioAction2, m_ui->RadioAction3,
                               m_ui->RadioAction4};
    (action >= 1 && action <= 4 ? actions[action - 1] : m_ui->RadioAction5)->setChecked(true);
    m_ui->EditTitle->setText(field(TaskField::Title));

    const QString cycleDay = field(TaskField::CycleDay);
    // Means a weekday or a day of the month depending on the cycle. For a date text it is usually
    // just 0, and the assigned-time case reads cycleDay itself instead.
    const int day = TaskNumber(cycleDay).value_or(0);
    // A known cycle sets all three day controls: its own from the line, the other two to their
    // defaults, so that no day from an earlier task remains behind.
    switch (TaskNumber(field(TaskField::Cycle)).value_or(0)) {
    case TaskCycle::EveryDay:
        m_ui->RadioCycle1->setChecked(true);
        m_ui->ComboBoxWeek->setCurrentIndex(0);
        m_ui->UpDownDate->setValue(1);
        m_ui->DateTimePicker1->setDate(QDate::currentDate());
        break;
    case TaskCycle::EveryWeek:
        m_ui->RadioCycle2->setChecked(true);
        // The list position is the stored weekday, Sunday being 0. A value such as 7 falls back to
        // the first entry.
        m_ui->ComboBoxWeek->setCurrentIndex(day >= 0 && day <= 6 ? day : 0);
        m_ui->UpDownDate->setValue(1);
        m_ui->DateTimePicker1->setDate(QDate::currentDate());
        break;
    case TaskCycle::EveryMonth:
        m_ui->RadioCycle3->setChecked(true);
        m_ui->ComboBoxWeek->setCurrentIndex(0);
        m_ui->UpDownDate->setValue(day); // the box keeps it within 1-31
        m_ui->DateTimePicker1->setDate(QDate::currentDate());
        break;
    case TaskCycle::AssignedTime: {
        m_ui->RadioCycle4->setChecked(true);
        m_ui->ComboBoxWeek->setCurrentIndex(0);
        m_ui->UpDownDate->setValue(1);
        // A date written in a short format that has changed since opens on
        // today rather than on nothing.
        const QDate date = ReadShortDate(cycleDay);
        m_ui->DateTimePicker1->setDate(date.isValid() ? date : QDate::currentDate());
        break;
    }
    default:
        break; // the cycle controls stay as they were
    }

    // An hour or minute that is not a number opens as 0.
    m_ui->UpDownHour->setValue(TaskNumber(field(TaskField::Hour)).value_or(0));
    m_ui->UpDownMinute->setValue(TaskNumber(field(TaskField::Minute)).value_or(0));

    // One field serves three pages: a program path, an alarm sound or a hint text. It goes to the
    // page of the selected action, and the other pages are emptied.
    const QString content = field(TaskField::Content);
    const bool alarm = m_ui->RadioAction4->isChecked();
    const bool hint = m_ui->RadioAction5->isChecked();
    m_ui->EditFile->setText(m_ui->RadioAction3->isChecked() ? content : QString());
    // Content starting with "_" is a ring reference such as "_2"; anything else, even empty, is
    // shown as a music file path.
    if (alarm && content.startsWith(QLatin1Char('_'))) {
        m_ui->RadioClockRing->setChecked(true);
        setRingItem(m_ui->ComboBoxRing, content);
        m_ui->EditMusic->clear();
    } else if (alarm) {
        m_ui->RadioClockMusic->setChecked(true);
        m_ui->ComboBoxRing->setCurrentIndex(0);
        m_ui->EditMusic->setText(content);
    } else {
        m_ui->RadioClockRing->setChecked(true);
        m_ui->ComboBoxRing->setCurrentIndex(0);
        m_ui->EditMusic->clear();
    }
    m_ui->MemoHint->setPlainText(hint ? toBoxText(content) : QString());

    const QString sound = field(TaskField::HintSound);
    // An empty sound field means a silent hint, so the check box is derived from whether there is
    // text. For other actions the field is ignored.
    if (hint && !sound.isEmpty()) {
        m_ui->CheckBoxHintSound->setChecked(true);
        if (sound.startsWith(QLatin1Char('_'))) {
            m_ui->RadioHintRing->setChecked(true);
            setRingItem(m_ui->ComboBoxHintRing, sound);
            m_ui->EditHintMusic->clear();
        } else {
            m_ui->RadioHintMusic->setChecked(true);
            m_ui->ComboBoxHintRing->setCurrentIndex(0);
            m_ui->EditHintMusic->setText(sound);
        }
    } else {
        m_ui->CheckBoxHintSound->setChecked(false);
        m_ui->RadioHintRing->setChecked(true);
        m_ui->ComboBoxHintRing->setCurrentIndex(0);
        m_ui->EditHintMusic->clear();
    }

    // Only a number equal to zero unticks the box. "0" gives inactive, while "1", a missing field
    // or unreadable text gives active.
    m_ui->CheckBoxActivedTask->setChecked(TaskNumber(field(TaskField::Active)).value_or(1) != 0);
    // ButtonNextClick writes the summary on reaching the last page; until then an old one must not
    // linger.
    m_ui->MemoFinish->clear();
}

QString TTaskForm::BuildTaskLine() const
{
    // Works from the selected radio buttons, not from the pages visited, and leaves fields that do
    // not apply empty. The parts collected here are joined at the end in TaskField order.
    const int action = selectedAction();
    const int cycle = selectedCycle();
    // Stays empty for a daily task. An assigned date is stored through ShortDateText because
    // TaskScheduler compares that text for equality with today's, produced by the same function.
    QString cycleDay;
    if (cycle == TaskCycle::EveryWeek)
        cycleDay = QString::number(m_ui->ComboBoxWeek->currentIndex());
    else if (cycle == TaskCycle::EveryMonth)
        cycleDay = QString::number(m_ui->UpDownDate->value());
    else if (cycle == TaskCycle::AssignedTime)
        cycleDay = ShortDateText(m_ui->DateTimePicker1->date());

    // Stays empty for turning off and restarting. Paths and hint text are escaped because a bare
    // comma would shift all later fields; a ring reference holds no character that needs it.
    QString content;
    if (action == TaskAction::RunProgram)
        content = EscapeTaskText(m_ui->EditFile->text());
    else if (action == TaskAction::AlarmClock)
        content = m_ui->RadioClockRing->isChecked()
                      ? ringReference(m_ui->ComboBoxRing->currentIndex())
                      : EscapeTaskText(m_ui->EditMusic->text());
    else if (action == TaskAction::Hint)
        content = EscapeTaskText(hintText());

    // Left empty when the sound is off, which fillFromLine reads back as an unticked box.
    QString hintSound;
    if (action == TaskAction::Hint && m_ui->CheckBoxHintSound->isChecked())
        hintSound = m_ui->RadioHintRing->isChecked()
                        ? ringReference(m_ui->ComboBoxHintRing->currentIndex())
                        : EscapeTaskText(m_ui->EditHintMusic->text());

    // The order must follow TaskField, and empty fields still take their place. An active weekly
    // alarm titled "Tea, now" for Sunday 7:05 with the third ring gives 1,4,Tea\, now,2,0,7,5,_2,
    // where the final comma precedes the empty hint sound.
    return JoinTaskFields(
        {m_ui->CheckBoxActivedTask->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
         QString::number(action), EscapeTaskText(m_ui->EditTitle->text()), QString::number(cycle),
         cycleDay, QString::number(m_ui->UpDownHour->value()),
         QString::number(m_ui->UpDownMinute->value()), content, hintSound});
}

QString TTaskForm::BuildSummary() const
{
    // Reads the same controls as BuildTaskLine, so a new choice or field needs a change in both to
    // keep the summary and the stored line in step.
    QStringList lines;
    lines << QStringLiteral("Title: ") + m_ui->EditTitle->text();
    const int action = selectedAction();
    switch (action) {
    case TaskAction::TurnOff:
        lines << QStringLiteral("Task: Turn off computer");
        break;
    case TaskAction::Restart:
        lines << QStringLiteral("Task: Restart computer");
        break;
    case TaskAction::RunProgram:
        lines << QStringLiteral("Task: Run program");
        break;
    case TaskAction::AlarmClock:
        lines << QStringLiteral("Task: Alarm clock");
        break;
    default:
        lines << QStringLiteral("Task: Hint");
        break;
    }
    switch (selectedCycle()) {
    case TaskCycle::EveryDay:
        lines << QStringLiteral("Cycle: Every day");
        break;
    case TaskCycle::EveryWeek:
        lines << QStringLiteral("Cycle: Every week, ") + m_ui->ComboBoxWeek->currentText();
        break;
    case TaskCycle::EveryMonth:
        lines << QStringLiteral("Cycle: Every month, ") +
                     QString::number(m_ui->UpDownDate->value());
        break;
    default:
        lines << QStringLiteral("Cycle: Assigned time, ") +
                     ShortDateText(m_ui->DateTimePicker1->date());
        break;
    }
    lines << QStringLiteral("Time: %1 Hours %2 Minutes")
                 .arg(m_ui->UpDownHour->value())
                 .arg(m_ui->UpDownMinute->value());
    if (action == TaskAction::RunProgram) {
        lines << QStringLiteral("Program: ") + m_ui->EditFile->text();
    } else if (action == TaskAction::AlarmClock) {
        lines << QStringLiteral("Ring: ") + (m_ui->RadioClockRing->isChecked()
                                                 ? m_ui->ComboBoxRing->currentText()
                                                 : m_ui->EditMusic->text());
    } else if (action == TaskAction::Hint) {
        // The hint text itself is not repeated, since it may run over many lines.
        lines << QStringLiteral("Hint: ...");
        if (!m_ui->CheckBoxHintSound->isChecked())
            lines << QStringLiteral("Hint Sound: (Disabled hint sound)");
        else
            lines << QStringLiteral("Hint Sound: ") + (m_ui->RadioHintRing->isChecked()
                                                           ? m_ui->ComboBoxHintRing->currentText()
                                                           : m_ui->EditHintMusic->text());
    }
    QString text;
    for (const QString& line : std::as_const(lines))
        text += line + QLatin1String("\r\n");
    return text;
}

void TTaskForm::showPage(int page)
{
    m_ui->PageControl1->setCurrentIndex(page);
    UpdatePage();
    focusPage();
}

void TTaskForm::focusPage()
{
    // The page's first box to type in, so that typing goes to the title or
    // the reminder at once (Enter still means "Next >>"). A page of choices
    // only leaves the focus on the buttons.
    const QWidget* page = m_ui->PageControl1->currentWidget();
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (!child->isEnabled() || child->isHidden())
            continue;
        const auto* line = qobject_cast<QLineEdit*>(child);
        const auto* text = qobject_cast<QPlainTextEdit*>(child);
        const auto* spin = qobject_cast<QAbstractSpinBox*>(child);
        if ((line && !line->isReadOnly()) || (text && !text->isReadOnly()) ||
            (spin && !spin->isReadOnly())) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TTaskForm::ButtonNextClick()
{
    // On the last page the button finishes: accept() leads to done(), which builds TaskLine before
    // the dialog ends.
    if (m_finish) {
        accept();
        return;
    }
    // The route depends on the action, as the content pages differ between actions. Without a
    // target the wizard stays where it is.
    const auto target = TaskWizardPath::next(selectedAction(), currentPage());
    if (!target)
        return;
    // The summary is rebuilt on each arrival, so changes made after going back show up in it.
    showPage(*target);
    if (*target == TaskWizardPath::FinishPage)
        m_ui->MemoFinish->setPlainText(toBoxText(BuildSummary()));
}

void TTaskForm::ButtonBackClick()
{
    if (const auto target = TaskWizardPath::back(selectedAction(), currentPage()))
        m_ui->PageControl1->setCurrentIndex(*target);
    UpdatePage();
    focusPage();
}

void TTaskForm::ButtonCancelClick()
{
    // Goes through done() as well, so FormClose also runs for a cancelled dialog.
    reject();
}

void TTaskForm::UpdatePage()
{
    const int page = currentPage();
    // Derived from the page alone. ButtonNextClick and FormClose both rely on it, so a page change
    // has to be followed by a call of this method.
    m_finish = page == TaskWizardPath::FinishPage;
    m_ui->ButtonNext->setText(m_finish ? QStringLiteral("Finish") : QStringLiteral("Next >>"));
    m_ui->ButtonBack->setVisible(page != 0);
    m_ui->ButtonBack->setEnabled(true);
    // The pages share one ButtonNext, so its state is worked out anew from the controls of the
    // page now on show.
    switch (page) {
    case 1:
        EditTitleChange();
        break;
    case 2:
        RadioCycleClick();
        break;
    case 4:
        EditFileChange();
        break;
    case 5:
        // Only a music file without a path blocks this page; a chosen ring needs no further input.
        m_ui->ButtonNext->setEnabled(
            !(m_ui->RadioClockMusic->isChecked() && m_ui->EditMusic->text().isEmpty()));
        break;
    case 6:
        MemoHintChange();
        break;
    case 7:
        updateHintSoundControls();
        break;
    default: // 0, 3 and the last page
        m_ui->ButtonNext->setEnabled(true);
        break;
    }
}

void TTaskForm::done(int result)
{
    // TaskLine must be ready before the base class ends the dialog and emits its finished,
    // accepted or rejected signals, whose receivers may read it.
    FormClose();
    QDialog::done(result);
}

void TTaskForm::FormClose()
{
    // Depends on the page, not on the result code: cancelling on the last page still builds a
    // line. The caller therefore has to check for Accepted before taking it.
    TaskLine = m_finish ? BuildTaskLine() : QString();
}

void TTaskForm::EditTitleChange()
{
    // An empty title keeps the wizard on this page; a title of spaces passes.
    m_ui->ButtonNext->setEnabled(!m_ui->EditTitle->text().isEmpty());
}

void TTaskForm::RadioCycleClick()
{
    // At most one day control is usable, the one whose value BuildTaskLine will store. A daily
    // task leaves all three disabled.
    m_ui->ComboBoxWeek->setEnabled(m_ui->RadioCycle2->isChecked());
    m_ui->UpDownDate->setEnabled(m_ui->RadioCycle3->isChecked());
    m_ui->DateTimePicker1->setEnabled(m_ui->RadioCycle4->isChecked());
}

void TTaskForm::EditFileChange()
{
    m_ui->ButtonNext->setEnabled(!m_ui->EditFile->text().isEmpty());
}

QString TTaskForm::chooseFile(const QString& field, const QString& filter, QString& last,
                              const QString& preferred)
{
    // The file in the field is the one chosen last for it (or the task's
    // own, when editing one); else the last of this kind chosen in the run.
    const QString path = m_services.openDialog->openFile(
        this, filter, ChooserFolder(field.isEmpty() ? last : field, preferred));
    if (!path.isEmpty())
        last = path;
    return path;
}

void TTaskForm::ButtonSelectFileClick()
{
    if (!m_services.openDialog)
        return;
    const QString path = chooseFile(m_ui->EditFile->text(), anyFileFilter(), m_lastFile, QString());
    if (!path.isEmpty())
        m_ui->EditFile->setText(path);
}

void TTaskForm::RadioClockRingClick()
{
    m_ui->ComboBoxRing->setEnabled(true);
    m_ui->ButtonPlayRing->setEnabled(true);
    m_ui->EditMusic->setEnabled(false);
    m_ui->ButtonOpenMusic->setEnabled(false);
    m_ui->ButtonNext->setEnabled(true);
}

void TTaskForm::RadioClockMusicClick()
{
    m_ui->ComboBoxRing->setEnabled(false);
    m_ui->ButtonPlayRing->setEnabled(false);
    m_ui->EditMusic->setEnabled(true);
    m_ui->ButtonOpenMusic->setEnabled(true);
    // Switching to a music file can block the page at once, until a path is typed or picked.
    m_ui->ButtonNext->setEnabled(!m_ui->EditMusic->text().isEmpty());
}

void TTaskForm::EditMusicChange()
{
    // While a ring is selected the path does not matter, so clearing it from code must not block
    // the page.
    if (m_ui->RadioClockMusic->isChecked())
        m_ui->ButtonNext->setEnabled(!m_ui->EditMusic->text().isEmpty());
}

void TTaskForm::ButtonOpenMusicClick()
{
    if (!m_services.openDialog)
        return;
    const QString path =
        chooseFile(m_ui->EditMusic->text(), soundFileFilter(), m_lastSound, MusicFolder());
    if (!path.isEmpty())
        m_ui->EditMusic->setText(path);
}

void TTaskForm::ButtonPlayRingClick()
{
    // The list position is the ring's index, because FormCreate adds the names in the order
    // ringNames gave them.
    if (m_services.playRing)
        m_services.playRing(m_ui->ComboBoxRing->currentIndex());
}

void TTaskForm::MemoHintChange()
{
    // Line breaks count as text, so a hint of empty lines is accepted.
    m_ui->ButtonNext->setEnabled(!m_ui->MemoHint->toPlainText().isEmpty());
}

void TTaskForm::updateHintSoundControls()
{
    const bool on = m_ui->CheckBoxHintSound->isChecked();
    // The casts give the braced list one element type; with differing widget classes the loop
    // could not deduce it.
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->RadioHintRing), static_cast<QWidget*>(m_ui->ComboBoxHintRing),
          static_cast<QWidget*>(m_ui->ButtonPlayHintRing),
          static_cast<QWidget*>(m_ui->RadioHintMusic), static_cast<QWidget*>(m_ui->EditHintMusic),
          static_cast<QWidget*>(m_ui->ButtonOpenHintMusic)})
        control->setEnabled(on);
    // Blocks the page only if the sound is on, a music file is selected and its path is empty.
    // With the sound off, an empty path is no obstacle.
    m_ui->ButtonNext->setEnabled(
        !(on && m_ui->RadioHintMusic->isChecked() && m_ui->EditHintMusic->text().isEmpty()));
}

void TTaskForm::CheckBoxHintSoundClick()
{
    updateHintSoundControls();
}

void TTaskForm::RadioHintRingClick()
{
    // The radio button may be set while the sound is off, as FormShow does for a new task; the
    // controls must then stay disabled.
    if (!m_ui->CheckBoxHintSound->isChecked())
        return;
    m_ui->ComboBoxHintRing->setEnabled(true);
    m_ui->ButtonPlayHintRing->setEnabled(true);
    m_ui->EditHintMusic->setEnabled(false);
    m_ui->ButtonOpenHintMusic->setEnabled(false);
    m_ui->ButtonNext->setEnabled(true);
}

void TTaskForm::RadioHintMusicClick()
{
    // As for the ring choice, nothing is enabled while the sound is off.
    if (!m_ui->CheckBoxHintSound->isChecked())
        return;
    m_ui->ComboBoxHintRing->setEnabled(false);
    m_ui->ButtonPlayHintRing->setEnabled(false);
    m_ui->EditHintMusic->setEnabled(true);
    m_ui->ButtonOpenHintMusic->setEnabled(true);
    m_ui->ButtonNext->setEnabled(!m_ui->EditHintMusic->text().isEmpty());
}

void TTaskForm::EditHintMusicChange()
{
    if (m_ui->CheckBoxHintSound->isChecked())
        m_ui->ButtonNext->setEnabled(!m_ui->EditHintMusic->text().isEmpty());
}

void TTaskForm::ButtonOpenHintMusicClick()
{
    if (!m_services.openDialog)
        return;
    const QString path =
        chooseFile(m_ui->EditHintMusic->text(), soundFileFilter(), m_lastSound, MusicFolder());
    if (!path.isEmpty())
        m_ui->EditHintMusic->setText(path);
}

void TTaskForm::ButtonPlayHintRingClick()
{
    if (m_services.playRing)
        m_services.playRing(m_ui->ComboBoxHintRing->currentIndex());
}

} // namespace lumet
