#pragma once

// What the two files of the output window share: the window itself in outputwindow.cpp,
// its status panels, scan and list display in outputwindowdisplay.cpp.

#include <QEvent>
#include <QLabel>
#include <QString>

#include <algorithm>

namespace qav::outputwindowparts {

constexpr int kToolbar1Buttons = 16;

} // namespace qav::outputwindowparts

namespace qav {

// Status panel 1: the path of the collection in use, shortened in its middle to the room
// it gets (a long path must not push the other panels out); the tool tip holds it whole.
class PathPanel : public QLabel {
public:
    explicit PathPanel(QWidget *parent) : QLabel(parent)
    {
        setIndent(3);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QString path() const { return m_path; }
    void setPath(const QString &path)
    {
        m_path = path;
        setToolTip(path);
        // A screen reader hears the whole path, not the shortened one.
        setAccessibleName(path);
        updateGeometry();
        elide();
    }
    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(m_path) + chrome(), QLabel::sizeHint().height());
    }
    QSize minimumSizeHint() const override
    {
        // It gives way to the panels whose texts must stay whole, down to the ellipsis;
        // the tool tip still names the collection.
        return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + chrome(), QLabel::minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            elide();
    }

private:
    int chrome() const { return 2 * frameWidth() + indent() + 2; }
    void elide()
    {
        const int room = contentsRect().width() - indent();
        setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, std::max(0, room)));
    }
    QString m_path;
};

} // namespace qav
