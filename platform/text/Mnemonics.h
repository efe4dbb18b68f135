#pragma once

#include <QList>
#include <QString>

// A caption with its mnemonic marks taken out, as the classic text call draws it: "&x" shows x
// underlined, "&&" shows one "&", and a final "&" marks nothing and shows nothing.
struct Mnemonics
{
    QString text; // what is shown
    QList<int> underlined; // positions in `text` of the underlined characters
};

Mnemonics parseMnemonics(const QString &caption);
