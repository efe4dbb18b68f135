#include "platform/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

QString ErrorBox::text(std::string_view utf8Message)
{
    std::string shown(utf8Message);
    if (!shown.empty()
        && static_cast<unsigned char>(shown.back()) > static_cast<unsigned char>('.'))
        shown += '.';
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

void ErrorBox::show(const QString &caption, std::string_view utf8Message)
{
    if (s_open)
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No desktop to show it on (Qt itself failed to start): the message must not vanish.
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                     text(utf8Message).toLocal8Bit().constData());
        return;
    }
    s_open = true;
    struct Reopen
    {
        ~Reopen() { s_open = false; }
    } reopen;
    QMessageBox box(QMessageBox::Critical, caption, text(utf8Message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // a path may hold "<" or "&"
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
