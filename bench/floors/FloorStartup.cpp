// Floors for the start-up benchmark: the least a Qt Widgets program must do to come up looking
// like the main window. Built twice:
// - floor A: three top-level windows, the first one (321 x 121, at the main window's place) shown
//   with the main window's eight controls and their texts, in Qt's default font;
// - floor B (FLOOR_FONTS): floor A plus the three font substitutions, Qt's Japanese translations
//   (qtbase_ja.qm), and the three faces set on the three windows (the third window's label has the
//   status line's face); nothing else is measured or drawn.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>
#include <QWidget>

namespace {

template<typename Control>
void add(QWidget &window, const char *text, int left, int top, int width, int height)
{
    auto *control = new Control(QString::fromUtf8(text), &window);
    control->setGeometry(left, top, width, height);
}

} // namespace

int main(int argc, char **argv)
{
#ifdef FLOOR_FONTS
    QFont::insertSubstitution(QStringLiteral("HG行書体"), QStringLiteral("AoyagiKouzanFontT"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
#endif
    QApplication application(argc, argv);
#ifdef FLOOR_FONTS
    QTranslator translator;
    if (translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
#endif

    QWidget main;
    main.setWindowTitle(QString::fromUtf8("ノルヴァン+α"));
    QWidget settingsWindow;
    settingsWindow.setWindowTitle(QString::fromUtf8("設定・・・ノルヴァン＋α0.8"));
    QWidget display;
    display.setWindowTitle(QString::fromUtf8("サブリミナル実行中"));
    auto *statusLine = new QLabel(&display);
    statusLine->move(16, 24);
#ifdef FLOOR_FONTS
    QFont gothic(QString::fromUtf8("ＭＳ Ｐゴシック"));
    gothic.setPixelSize(12);
    main.setFont(gothic);
    settingsWindow.setFont(gothic);
    QFont brush(QString::fromUtf8("HG行書体"));
    brush.setPixelSize(21);
    brush.setBold(true);
    display.setFont(brush);
    QFont mincho(QString::fromUtf8("ＭＳ Ｐ明朝"));
    mincho.setPixelSize(29);
    mincho.setBold(true);
    statusLine->setFont(mincho);
#endif

    add<QLabel>(main, "ヒント", 24, 99, 36, 12);
    add<QRadioButton>(main, "時計表示", 16, 40, 89, 17);
    add<QRadioButton>(main, "PC起動時間", 16, 64, 89, 17);
    add<QPushButton>(main, "スロー", 224, 8, 75, 25);
    add<QPushButton>(main, "ファスト", 224, 48, 75, 25);
    add<QPushButton>(main, "終了", 224, 88, 75, 25);
    add<QPushButton>(main, "設定", 144, 40, 65, 41);
    add<QRadioButton>(main, "サブリミナル集中", 16, 16, 113, 17);
    main.setFixedSize(321, 121);
    main.move(199, 113);
    settingsWindow.resize(292, 280);
    display.resize(443, 86);
    main.show();
    return application.exec();
}
