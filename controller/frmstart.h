#pragma once

#include "statusdisplay.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;

namespace qav {

// The controller's small borderless status window: a blue title bar label, an eye that
// walks beside the step that runs, the "no" marks of switched-off steps and the result
// text. Positions are the design's twips, converted for the screen.
class frmSTART final : public QWidget, public StatusDisplay {
    Q_OBJECT
public:
    explicit frmSTART(QWidget *parent = nullptr);

    void setShown(bool shown) override;
    void setItemVisible(Item item, bool visible) override;
    void setBold(Item item, bool bold) override;
    void setText(Item item, const QString &text) override;
    void setNoMarkVisible(int index, bool visible) override;
    void moveEye(int topTwips) override;
    void repaint() override;
    void keepResponsive() override;
    QWidget *dialogParent() override;
    void closeWindow() override;

    QLabel *label(Item item) const;
    QLabel *noMark(int index) const { return m_no[index == 0 ? 0 : 1]; }
    QLabel *eye() const { return m_eye; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *addLabel(const char *name, const QString &caption, double left, double top, double width, double height);
    QLabel *addPicture(const char *name, const char *resource, double left, double top);
    void placeOnScreen();

    QLabel *m_title;
    QLabel *m_befehl;
    QLabel *m_eye;
    QLabel *m_lese;
    QLabel *m_basisvorschau;
    QLabel *m_tage;
    QLabel *m_yester;
    QLabel *m_leer;
    QLabel *m_info;
    QLabel *m_no[2];
    QElapsedTimer m_sinceEvents;
    unsigned m_calls = 0;
};

} // namespace qav
