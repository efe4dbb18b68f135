// Floor C for the tick benchmark: once a second, the file I/O of one tick (five reads of the
// settings file, then one write of it whole: temporary file, fsync, rename, fsync of the folder)
// and one word drawn with QPainter into a shown top-level's backing store and flushed, outside
// any paint event. The settings file holds UTF-8 here; nothing is converted.
// Usage: floor_c <settings file>
#include <QApplication>
#include <QBackingStore>
#include <QFont>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string readWhole(const std::string &path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    struct stat info = {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        const ssize_t got = read(fd, bytes.data(), bytes.size());
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    close(fd);
    return bytes;
}

void writeWhole(const std::string &path, const std::string &folder, const std::string &bytes)
{
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())
        && fsync(fd) == 0;
    close(fd);
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0)
        return;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QFont::insertSubstitution(QStringLiteral("HG行書体"), QStringLiteral("AoyagiKouzanFontT"));
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const std::string path = argv[1];
    const std::string folder = path.substr(0, path.rfind('/') + 1) + ".";

    QWidget display;
    display.setWindowTitle(QString::fromUtf8("サブリミナル実行中"));
    QFont brush(QString::fromUtf8("HG行書体"));
    brush.setPixelSize(21);
    brush.setBold(true);
    display.setFont(brush);
    display.resize(443, 86);
    display.move(479, 124);
    display.show();

    int position = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        std::string bytes;
        for (int i = 0; i < 5; ++i)
            bytes = readWhole(path);
        position = position % 3 + 1;
        writeWhole(path, folder, bytes);
        QWindow *window = display.windowHandle();
        QBackingStore *store = display.backingStore();
        if (!window || !window->isExposed() || !store)
            return;
        const QRect rect = display.rect();
        store->beginPaint(rect);
        {
            QPainter painter(store->paintDevice());
            painter.setFont(brush);
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(Qt::white);
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             QString::fromUtf8(position == 1       ? "一語目"
                                                   : position == 2 ? "二語目"
                                                                   : "三語目"));
        }
        store->endPaint();
        store->flush(rect, window);
    });
    timer.start();
    return application.exec();
}
