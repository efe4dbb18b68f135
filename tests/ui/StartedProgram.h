#pragma once

// The three windows started as the entry point starts them, against a settings file in a
// temporary folder; the event loop is the test's own.
#include "TempFolder.h"

#include "platform/application/Application.h"
#include "platform/core/TextCodec.h"
#include "settings/IniFile.h"
#include "settings/SettingsPath.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

class StartedProgram : public ::testing::Test
{
protected:
    TempFolder folder;

    void SetUp() override { settings::setExecutableFolderForTests(folder.path()); }
    void TearDown() override
    {
        Application.destroyForms();
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
        settings::setExecutableFolderForTests("");
    }

    // Steps of the entry point up to Run, which shows the main form.
    void start(const std::optional<std::string> &settingsFile = std::nullopt)
    {
        if (settingsFile)
            folder.write("s/ss.dat", *settingsFile);
        Application.Initialize();
        Application.SetTitle(text::cp932("ミルフェザ"));
        Application.CreateForm(Form1);
        Application.CreateForm(Form2);
        Application.CreateForm(Form3);
        Form1->Show();
    }

    std::string read(const char *section, const char *key) const
    {
        return TIniFile(folder.settingsFile()).ReadString(section, key, "<none>");
    }

    // No write bit at all: the settings store refuses it even to root.
    void makeSettingsReadOnly() const { ::chmod(folder.settingsFile().c_str(), 0444); }

    static QStringList tabChain(QWidget *form)
    {
        QStringList names;
        for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form) && w->isEnabled())
                names << w->objectName();
        }
        return names;
    }

    static QString qt(const char *utf8) { return QString::fromUtf8(utf8); }
};
