#include "platform/application/FontSubstitution.h"

#include <QFont>

void installFontSubstitutions()
{
    // Without these, fontconfig falls back to a Latin sans face for every one of them.
    QFont::insertSubstitution(QStringLiteral("HG行書体"), QStringLiteral("AoyagiKouzanFontT"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}
