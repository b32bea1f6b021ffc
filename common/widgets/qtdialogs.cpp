#include "widgets/qtdialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

namespace qav {
namespace {

QMessageBox::StandardButton toStandard(MsgResult r)
{
    switch (r) {
    case MsgResult::Ok: return QMessageBox::Ok;
    case MsgResult::Cancel: return QMessageBox::Cancel;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
    case MsgResult::Retry: return QMessageBox::Retry;
    case MsgResult::Abort: return QMessageBox::Abort;
    case MsgResult::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// What a box's picture stands for, as a screen reader names it.
QString iconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QString();
    case MsgIcon::Critical: return QStringLiteral("Fehler");
    case MsgIcon::Question: return QStringLiteral("Frage");
    case MsgIcon::Exclamation: return QStringLiteral("Warnung");
    case MsgIcon::Information: return QStringLiteral("Hinweis");
    }
    return QString();
}

// A filter as the dialog shows it: the description as given, the patterns in upper and
// lower case (file systems here tell them apart, the suite's users do not).
QString filterText(const FileFilter &f)
{
    QStringList patterns;
    for (const QString &p : f.patterns.split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts))
        for (const QString &v : {p, p.toLower(), p.toUpper()})
            if (!patterns.contains(v))
                patterns << v;
    return QStringLiteral("%1 (%2)").arg(f.description, patterns.join(QLatin1Char(' ')));
}

// The font chooser inside the suite's font dialog. Its own Return (in the lists) and Escape
// would only close the chooser and leave an empty frame; they answer the whole dialog.
class InnerFontDialog final : public QFontDialog {
public:
    InnerFontDialog(const QFont &initial, QDialog *outer) : QFontDialog(initial, outer), m_outer(outer) {}

protected:
    void done(int result) override
    {
        if (result == QDialog::Accepted)
            m_outer->accept();
        else
            m_outer->reject();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return in its text fields, where the chooser has no button to press.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (!event->modifiers() || event->modifiers() == Qt::KeypadModifier)) {
            m_outer->accept();
            return;
        }
        QFontDialog::keyPressEvent(event);
    }

private:
    QDialog *m_outer;
};

QChar mnemonicOf(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i; // "&&" is a plain ampersand
    }
    return QChar();
}

// `text` with its Alt letter moved to the first letter of it that `used` does not hold.
QString withFreeLetter(const QString &text, const QSet<QChar> &used)
{
    QString plain = text;
    plain.remove(text.indexOf(QLatin1Char('&')), 1);
    for (qsizetype i = 0; i < plain.size(); ++i)
        if (plain.at(i).isLetter() && !used.contains(plain.at(i).toLower()))
            return plain.left(i) + QLatin1Char('&') + plain.mid(i);
    return plain;
}

// The controls of one dialog that share an Alt letter only move the focus among them: each
// later one gets a letter of its caption that no earlier one uses, so every Alt key acts.
void freeClashingLetters(QWidget *dialog)
{
    QSet<QChar> used;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        QString text;
        auto *label = qobject_cast<QLabel *>(w);
        auto *button = qobject_cast<QAbstractButton *>(w);
        auto *group = qobject_cast<QGroupBox *>(w);
        if (label && label->buddy())
            text = label->text();
        else if (button)
            text = button->text();
        else if (group)
            text = group->title();
        const QChar letter = mnemonicOf(text);
        if (letter.isNull())
            continue;
        if (used.contains(letter)) {
            text = withFreeLetter(text, used);
            if (label)
                label->setText(text);
            else if (button)
                button->setText(text);
            else
                group->setTitle(text);
        }
        if (const QChar now = mnemonicOf(text); !now.isNull())
            used.insert(now);
    }
}

// Qt's font chooser names its size field by its label only: the family and style fields,
// the three lists and the writing system box get the names of their labels.
void nameFontControls(QFontDialog *chooser)
{
    QList<QLineEdit *> fields;
    for (QLineEdit *e : chooser->findChildren<QLineEdit *>())
        if (!e->objectName().startsWith(QLatin1String("qt_fontDialog_sample")))
            fields << e;
    const QList<QListView *> lists = chooser->findChildren<QListView *>();
    const QList<QComboBox *> boxes = chooser->findChildren<QComboBox *>();
    const auto caption = [chooser](QWidget *buddy) {
        for (QLabel *l : chooser->findChildren<QLabel *>())
            if (l->buddy() == buddy)
                return QString(l->text()).remove(QLatin1Char('&'));
        return QString();
    };
    // Family, style and size, in the order the chooser makes them: each field over its list.
    if (fields.size() == 3 && lists.size() == 3) {
        const QString names[] = {caption(lists[0]), caption(lists[1]), caption(fields[2])};
        for (int i = 0; i < 3; ++i) {
            if (names[i].isEmpty())
                continue;
            fields[i]->setAccessibleName(names[i]);
            lists[i]->setAccessibleName(names[i] + QStringLiteral(": Liste"));
        }
    }
    for (QComboBox *box : boxes)
        if (const QString name = caption(box); !name.isEmpty())
            box->setAccessibleName(name);
}

std::optional<QString> runFileDialog(QWidget *parent, const FileDialogOptions &o, bool save)
{
    QFileDialog dialog(parent, o.title, o.folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (o.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    QStringList filters;
    bool ownDetails = false;
    for (const FileFilter &f : o.filters) {
        filters << filterText(f);
        ownDetails = ownDetails || f.description.contains(QLatin1Char('('));
    }
    if (!filters.isEmpty()) {
        // A description that names its patterns itself is shown as it stands.
        dialog.setOption(QFileDialog::HideNameFilterDetails, ownDetails);
        dialog.setNameFilters(filters);
        if (o.filterIndex >= 0 && o.filterIndex < filters.size())
            dialog.selectNameFilter(filters.at(o.filterIndex));
    }
    if (save) {
        // The caller asks before replacing a file, in its own words: Qt's question would be
        // a second one.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!o.defaultSuffix.isEmpty()) {
            const QString proposed =
                o.filterIndex >= 0 && o.filterIndex < filters.size() ? filters.at(o.filterIndex) : QString();
            dialog.setDefaultSuffix(o.defaultSuffix);
            // Only the proposed filter's files end that way; "all files" adds nothing.
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog, proposed, suffix = o.defaultSuffix](const QString &filter) {
                                 dialog.setDefaultSuffix(proposed.isEmpty() || filter == proposed ? suffix : QString());
                             });
        }
    }
    if (!o.fileName.isEmpty())
        dialog.selectFile(o.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

MsgResult QtDialogs::message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon,
                             MsgButtons buttons, std::optional<MsgResult> defaultButton,
                             std::optional<MsgResult> escapeButton)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    const QList<MsgResult> results = buttonsOf(buttons);
    QMessageBox::StandardButtons set;
    for (MsgResult r : results)
        set |= toStandard(r);
    box.setStandardButtons(set);
    // German captions on every system, as the texts are German.
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {{QMessageBox::Yes, "&Ja"},
                                                                             {QMessageBox::No, "&Nein"},
                                                                             {QMessageBox::Cancel, "Abbrechen"},
                                                                             {QMessageBox::Retry, "&Wiederholen"},
                                                                             {QMessageBox::Abort, "&Abbrechen"},
                                                                             {QMessageBox::Ignore, "&Ignorieren"},
                                                                             {QMessageBox::Ok, "OK"}};
    for (const auto &[button, caption] : captions)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(caption));
    box.setDefaultButton(toStandard(defaultButton.value_or(results.constFirst())));
    // Escape and the title bar's close press this one; a box without it would ignore both.
    const MsgResult escape = escapeAnswer(buttons, escapeButton);
    box.setEscapeButton(box.button(toStandard(escape)));
    // The picture says what kind of box it is; a screen reader hears that too.
    if (auto *picture = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
        picture->setAccessibleName(iconName(icon));
    const int answer = box.exec();
    for (MsgResult r : results)
        if (answer == toStandard(r))
            return r;
    return escape;
}

std::optional<QString> QtDialogs::input(QWidget *parent, const QString &title, const QString &prompt,
                                        const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::password(QWidget *parent, const QString &title, const QString &prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::openFile(QWidget *parent, const FileDialogOptions &options)
{
    return runFileDialog(parent, options, false);
}

std::optional<QString> QtDialogs::saveFile(QWidget *parent, const FileDialogOptions &options)
{
    return runFileDialog(parent, options, true);
}

std::optional<QFont> QtDialogs::font(QWidget *parent, const QFont &initial, QColor *colour)
{
    // The font dialog with a text colour beside it, as the suite's users know it.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Schriftart"));
    // It starts on the font the text is shown in: a family that is not installed would
    // otherwise preselect some other one, and OK without a change would switch to it.
    const QFontInfo resolved(initial);
    QFont start = initial;
    start.setFamilies({resolved.family()});
    // Its style by the family's own name for it ("Book", "Oblique"): a name the family lacks
    // would preselect the first of its styles.
    if (!resolved.styleName().isEmpty())
        start.setStyleName(resolved.styleName());
    auto *fonts = new InnerFontDialog(start, &dialog);
    fonts->setOptions(QFontDialog::NoButtons);
    const QFont shown = fonts->currentFont();
    fonts->setWindowFlags(Qt::Widget);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    QColor chosen = colour ? *colour : QColor();
    if (colour) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(QStringLiteral("&Farbe:"));
        auto *swatch = new QPushButton;
        label->setBuddy(swatch);
        swatch->setFixedWidth(80);
        auto paint = [swatch, &chosen] {
            swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(chosen.name()));
        };
        paint();
        QObject::connect(swatch, &QPushButton::clicked, &dialog, [&dialog, &chosen, paint] {
            const QColor c = QColorDialog::getColor(chosen, &dialog);
            if (c.isValid()) {
                chosen = c;
                paint();
            }
        });
        row->addWidget(label);
        row->addWidget(swatch);
        row->addStretch();
        layout->addLayout(row);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    nameFontControls(fonts);
    freeClashingLetters(&dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (colour)
        *colour = chosen;
    QFont result = fonts->currentFont();
    // The dialog knows whole points only; an unchanged size keeps its fraction.
    if (result.pointSize() == shown.pointSize() && initial.pointSizeF() > 0)
        result.setPointSizeF(initial.pointSizeF());
    return result;
}

std::optional<QColor> QtDialogs::colour(QWidget *parent, const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

} // namespace qav
