#pragma once

#include <QDialog>
#include <QLabel>

#include <array>

class QPushButton;

namespace qav {

// A picture that reports a click: a left press released on it. A double click counts as
// the one click it began with and stays with the picture (the window behind would hide).
class ClickablePicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

// The info window: one line per program of the suite with its picture, hidden most of the
// time. It only shows and reports; the resident decides what a click does.
class frmInfo : public QDialog {
    Q_OBJECT
public:
    // Outer sizes of the design in twips: the window as loaded, the heights of "Informationen",
    // of the double click on the icon and of the exit question (upper band only).
    static constexpr int kWidthTwips = 5355;
    static constexpr int kLoadedHeightTwips = 5640;
    static constexpr int kInfoHeightTwips = 6060;
    static constexpr int kDoubleClickHeightTwips = 6210;
    static constexpr int kExitHeightTwips = 2460;
    // The design's heights include its caption and borders; the client area is this much smaller.
    static constexpr int kFrameHeightTwips = 390;
    static constexpr int kFrameWidthTwips = 90;

    explicit frmInfo(QWidget *parent = nullptr);

    // Sets the outer height (twips), keeping the width.
    void setHeightTwips(int twips);
    int heightTwips() const { return m_heightTwips; }
    // Places the window as at start-up: centred across, its centre above the middle.
    void placeOnScreen();

    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *menuButton() const { return m_menuButton; }
    ClickablePicture *imgnotiz(int index) const { return m_pictures.at(index); }
    QLabel *lblNotiz(int index) const { return m_notes.at(index); }
    QLabel *lblshortNote(int index) const { return m_shortNotes.at(index); }
    // The line that says the desktop shows no notification area; hidden unless so.
    QLabel *lblNoTray() const { return m_noTray; }
    static constexpr auto kNoTrayText = "Diese Arbeitsfläche zeigt keinen Infobereich; das Menü erreichen Sie hier.";
    // F1: the window's keys.
    static constexpr auto kKeyHelpText = "Alt+O oder Esc: Fenster schließen\n"
                                         "Tab / Umschalt+Tab: nächstes / voriges Element, Leertaste: drücken\n"
                                         "Ohne Infobereich: Alt+M (\"Menue\") öffnet das Menü\n"
                                         "F1: diese Hilfe";

    // The separators as drawn: y in twips, dashed.
    struct Separator {
        int index;
        int y;
        bool dashed;
    };
    static const std::array<Separator, 4> &separators();

Q_SIGNALS:
    // cmdOK, Escape or a double click on the background.
    void dismissed();
    // The window's own close button.
    void closeRequested();
    void pictureClicked(int index);

public Q_SLOTS:
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *m_ok = nullptr;
    QPushButton *m_menuButton = nullptr;
    std::array<ClickablePicture *, 6> m_pictures{}; // 1..5
    std::array<QLabel *, 6> m_notes{};              // 1..5
    std::array<QLabel *, 4> m_shortNotes{};         // 0..3
    QLabel *m_noTray = nullptr;
    int m_heightTwips = kLoadedHeightTwips;
};

} // namespace qav
