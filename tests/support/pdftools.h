#pragma once

// Reading a PDF back with poppler's tools (pdftotext, pdfinfo, pdffonts), as a user's
// viewer and search would.

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qav::test {

inline QString toolOutput(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (1..) or of all (0), laid out as on the page.
inline QString pdfText(const QString &path, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << path << QStringLiteral("-");
    return toolOutput(QStringLiteral("pdftotext"), args);
}

// The text of every page (one run of pdftotext: pages end in a form feed).
inline QStringList pdfPages(const QString &path)
{
    QStringList pages = pdfText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// pdfinfo's fields ("Pages", "Page size", "Title", ...).
inline QMap<QString, QString> pdfInfo(const QString &path)
{
    QMap<QString, QString> info;
    const QStringList lines = toolOutput(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'));
    for (const QString &l : lines) {
        const qsizetype colon = l.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(l.left(colon), l.mid(colon + 1).trimmed());
    }
    return info;
}

// The fonts pdffonts lists, each with whether it is embedded.
struct PdfFont {
    QString name;
    bool embedded = false;
};
inline QList<PdfFont> pdfFonts(const QString &path)
{
    QList<PdfFont> fonts;
    const QStringList lines = toolOutput(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 6)
            fonts.append({f.first(), f[f.size() - 5] == QLatin1String("yes")});
    }
    return fonts;
}

// Every word of every page with its box (points, from the page's top left) and the page size.
struct PdfWord {
    QRectF box;
    QString text;
};
struct PdfPage {
    QSizeF size;
    QList<PdfWord> words;
};
inline QList<PdfPage> pdfWords(const QString &path)
{
    QList<PdfPage> pages;
    const QString html = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            const QRectF box(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                             QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
            pages.last().words.append({box, m.captured(7)});
        }
    }
    return pages;
}

// What is wrong with the text's place on the pages: a word beyond the margin (`margin`
// points at each edge, less a little for the glyphs' own room) or two words on top of each
// other. Empty when nothing is.
inline QString layoutProblem(const QString &path, double margin)
{
    const QList<PdfPage> pages = pdfWords(path);
    if (pages.isEmpty())
        return QStringLiteral("no pages read");
    const double slack = 2.0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const PdfPage &page = pages[p];
        const QRectF inside =
            QRectF(QPointF(0, 0), page.size).adjusted(margin - slack, margin - slack, -margin + slack, -margin + slack);
        for (qsizetype i = 0; i < page.words.size(); ++i) {
            const PdfWord &w = page.words[i];
            if (!inside.contains(w.box))
                return QStringLiteral("page %1: \"%2\" beyond the margin").arg(p + 1).arg(w.text);
            for (qsizetype j = i + 1; j < page.words.size(); ++j) {
                const QRectF both = w.box.intersected(page.words[j].box);
                const double lower = std::min(w.box.height(), page.words[j].box.height());
                if (both.width() > 1.0 && both.height() > lower / 3)
                    return QStringLiteral("page %1: \"%2\" over \"%3\"").arg(p + 1).arg(w.text, page.words[j].text);
            }
        }
    }
    return QString();
}

// The line of `text` that holds `what` (empty when none does).
inline QString lineWith(const QString &text, const QString &what)
{
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (l.contains(what))
            return l;
    return QString();
}

} // namespace qav::test
