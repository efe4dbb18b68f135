#include "platform/forms/Accessibility.h"

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/ScreenReaderQuestions.h"
#include "platform/text/Mnemonics.h"
#include "platform/text/TextToQString.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <string>

namespace {

// A window: a frame named by its caption, with only its shown controls as children.
class FormAccessible : public QAccessibleWidget
{
public:
    explicit FormAccessible(QWidget *form)
        : QAccessibleWidget(form, QAccessible::Window)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return static_cast<int>(shownControls().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> controls = shownControls();
        if (index < 0 || index >= controls.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(controls.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(shownControls().indexOf(qobject_cast<QWidget *>(child->object())));
    }

private:
    QList<QWidget *> shownControls() const
    {
        // The controls of a client area inside a drawn frame count as the window's own; the
        // frame's boxes follow them.
        const auto *form = static_cast<const TForm *>(widget());
        QList<QWidget *> controls;
        const auto addShown = [&controls, form](const QWidget *parent) {
            for (QObject *object : parent->children()) {
                auto *control = qobject_cast<QWidget *>(object);
                if (control && control != form->clientArea() && !control->isWindow()
                    && !control->isHidden())
                    controls.append(control);
            }
        };
        addShown(form->clientArea());
        if (form->clientArea() != form)
            addShown(form);
        return controls;
    }
};

// A label: its text is its name; its hint, the tooltip, stays its description.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(TLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return accessibleCaption(static_cast<const TLabel *>(widget())->Caption());
        return QAccessibleWidget::text(t);
    }
};

// Qt asks with each class name of the object's hierarchy in turn, most derived first.
QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className == QLatin1String("TForm"))
        return new FormAccessible(static_cast<QWidget *>(object));
    if (className == QLatin1String("TLabel"))
        return new LabelAccessible(static_cast<TLabel *>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(accessibleFor);
        watchScreenReaderQuestions();
        installed = true;
    }
}

QString accessibleCaption(std::string_view cp932)
{
    return parseMnemonics(text::toQString(cp932)).text;
}
