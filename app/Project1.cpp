// The entry point: start-up in its fixed order, the event loop, and the last error handler.
#include "icons/MirufezaIcon.h"
#include "platform/application/Application.h"
#include "platform/application/FontSubstitution.h"
#include "platform/core/TextCodec.h"
#include "settings/FileReplacement.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

int main(int, char **argv)
{
    const int exitCode = Application.runEntryPoint([argv] {
        installFontSubstitutions(); // before any window is built
        Application.Initialize(argv[0]); // Qt, with its Japanese texts for its own dialogs
        QApplication::setWindowIcon(QIcon(
            QPixmap::fromImage(QImage(iconPixels, iconSize, iconSize, QImage::Format_RGBA8888))));
        Application.SetTitle(text::cp932("ミルフェザ"));
        Application.CreateForm(Form1);
        Application.CreateForm(Form2);
        Application.CreateForm(Form3);
        Application.Run();
    });
    // The position the last fast tick stored waits for its folder to reach the disk; it does so
    // here, before the program ends, rather than after the word of that tick.
    settings::syncCommittedReplacements();
    return exitCode;
}
