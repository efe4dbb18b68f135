#pragma once

// Qt's own dialogs keep what the user did in them in Qt's settings file (QtProject.conf): the
// colour dialog reads its custom colours from there the first time it is used and writes them
// back whenever a dialog goes, for every other Qt program to read. The program keeps no file but
// its own settings file: Qt's settings are pointed at a place where no folder can ever be (below
// a device), so that they read nothing and every write is refused, and the custom colours live in
// memory for the run only. For the whole process; call before any dialog is built.
void keepQtSettingsInMemory();
