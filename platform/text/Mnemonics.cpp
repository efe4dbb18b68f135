/*
 * Strips the marks in one pass, noting underlines as positions in the output.
 */
#include "platform/text/Mnemonics.h"

Mnemonics parseMnemonics(const QString &caption)
{
    Mnemonics out;
    out.text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            if (++i == caption.size())
                break;
            // For "a&bc" the output is "a" here, so b gets position 1.
            if (caption.at(i) != u'&')
                out.underlined.append(static_cast<int>(out.text.size()));
        }
        out.text.append(caption.at(i));
    }
    return out;
}
