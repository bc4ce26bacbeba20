// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lumet/options/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

// The options dialog's controls, found by the names its form gives them, as
// a test reaches them: the dialog itself hands out none.
class OptionsControls
{
    QWidget& m_form; // first: every control below is found in it

    // The dialogs the options dialog owns have controls of the same names.
    template <class T> T* find(const char* name) const
    {
        for (T* widget : m_form.findChildren<T*>(QLatin1String(name)))
            if (widget->window() == &m_form)
                return widget;
        ADD_FAILURE() << "the options dialog has no " << name;
        return nullptr;
    }

public:
    explicit OptionsControls(QWidget& form) : m_form(form) {}

    QTabWidget* PageControl1 = find<QTabWidget>("PageControl1");
    QWidget* TabSheet1 = find<QWidget>("TabSheet1");
    QListWidget* ListBoxLumets = find<QListWidget>("ListBoxLumets");
    QGroupBox* GroupBox1 = find<QGroupBox>("GroupBox1");
    QRadioButton* RadioLumetPlayMode1 = find<QRadioButton>("RadioLumetPlayMode1");
    QRadioButton* RadioLumetPlayMode2 = find<QRadioButton>("RadioLumetPlayMode2");
    QRadioButton* RadioLumetPlayMode3 = find<QRadioButton>("RadioLumetPlayMode3");
    QCheckBox* CheckBoxAutoRun = find<QCheckBox>("CheckBoxAutoRun");
    QLabel* LabelLumetDir = find<QLabel>("LabelLumetDir");
    QWidget* TabSheet2 = find<QWidget>("TabSheet2");
    QListWidget* ListBoxSavers = find<QListWidget>("ListBoxSavers");
    QToolButton* ButtonAddScreenFile = find<QToolButton>("ButtonAddScreenFile");
    QToolButton* ButtonAddScreenDir = find<QToolButton>("ButtonAddScreenDir");
    QToolButton* SpeedRemoveScreenFile = find<QToolButton>("SpeedRemoveScreenFile");
    QToolButton* ButtonClearScreen = find<QToolButton>("ButtonClearScreen");
    QPushButton* ButtonPassword = find<QPushButton>("ButtonPassword");
    QGroupBox* GroupBox2 = find<QGroupBox>("GroupBox2");
    QRadioButton* RadioScreenPlayMode1 = find<QRadioButton>("RadioScreenPlayMode1");
    QRadioButton* RadioScreenPlayMode2 = find<QRadioButton>("RadioScreenPlayMode2");
    QRadioButton* RadioScreenPlayMode3 = find<QRadioButton>("RadioScreenPlayMode3");
    QGroupBox* GroupBox3 = find<QGroupBox>("GroupBox3");
    QRadioButton* RadioRestore1 = find<QRadioButton>("RadioRestore1");
    QRadioButton* RadioRestore2 = find<QRadioButton>("RadioRestore2");
    QGroupBox* GroupBox4 = find<QGroupBox>("GroupBox4");
    QRadioButton* RadioPlayCount1 = find<QRadioButton>("RadioPlayCount1");
    QRadioButton* RadioPlayCount2 = find<QRadioButton>("RadioPlayCount2");
    QLabel* Label1 = find<QLabel>("Label1");
    QLineEdit* EditScreenSaverTime = find<QLineEdit>("EditScreenSaverTime");
    UpDown* UpDownScreenSaverTime = find<UpDown>("UpDownScreenSaverTime");
    QLabel* Label2 = find<QLabel>("Label2");
    QWidget* TabSheet3 = find<QWidget>("TabSheet3");
    QCheckBox* CheckBoxCorrectTime = find<QCheckBox>("CheckBoxCorrectTime");
    QGroupBox* GroupBox5 = find<QGroupBox>("GroupBox5");
    QRadioButton* RadioClockDing = find<QRadioButton>("RadioClockDing");
    QComboBox* ComboBoxDing = find<QComboBox>("ComboBoxDing");
    QToolButton* ButtonPlayClockDing = find<QToolButton>("ButtonPlayClockDing");
    QRadioButton* RadioClockRing = find<QRadioButton>("RadioClockRing");
    QComboBox* ComboBoxRing = find<QComboBox>("ComboBoxRing");
    QToolButton* ButtonPlayClockRing = find<QToolButton>("ButtonPlayClockRing");
    QRadioButton* RadioClockMusic = find<QRadioButton>("RadioClockMusic");
    QLineEdit* EditClickMusic = find<QLineEdit>("EditClickMusic");
    QToolButton* ButtonOpenClockMusic = find<QToolButton>("ButtonOpenClockMusic");
    QWidget* TabSheet4 = find<QWidget>("TabSheet4");
    QTreeWidget* ListViewTask = find<QTreeWidget>("ListViewTask");
    QCheckBox* CheckBoxStartTask = find<QCheckBox>("CheckBoxStartTask");
    QToolButton* ButtonTaskAdd = find<QToolButton>("ButtonTaskAdd");
    QToolButton* ButtonTaskDelete = find<QToolButton>("ButtonTaskDelete");
    QToolButton* ButtonTaskModify = find<QToolButton>("ButtonTaskModify");
    QToolButton* ButtonTaskActive = find<QToolButton>("ButtonTaskActive");
    QLabel* Label3 = find<QLabel>("Label3");
    QFrame* Bevel1 = find<QFrame>("Bevel1");
    QLabel* ImageTask1 = find<QLabel>("ImageTask1");
    QLabel* Label4 = find<QLabel>("Label4");
    QLabel* ImageTask2 = find<QLabel>("ImageTask2");
    QLabel* Label5 = find<QLabel>("Label5");
    QLabel* ImageTask3 = find<QLabel>("ImageTask3");
    QLabel* Label6 = find<QLabel>("Label6");
    QLabel* ImageTask4 = find<QLabel>("ImageTask4");
    QLabel* Label7 = find<QLabel>("Label7");
    QLabel* ImageTask5 = find<QLabel>("ImageTask5");
    QLabel* Label8 = find<QLabel>("Label8");
    QLabel* ImageTask0 = find<QLabel>("ImageTask0");
    QLabel* Label9 = find<QLabel>("Label9");
    QPushButton* OkButton = find<QPushButton>("OkButton");
    QPushButton* CancelButton = find<QPushButton>("CancelButton");
};
