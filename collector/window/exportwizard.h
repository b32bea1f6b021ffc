#pragma once

// The export wizard `frmListe`: eight pages on which the user chooses one of four export
// forms and its options, then "&Sichern" writes the list's entries in that form. The open
// collection is never changed.

#include "core/clock.h"
#include "exchange/exportwriters.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace qav {

class CollectionModel;

class ExportWizard : public QDialog {
    Q_OBJECT
public:
    static constexpr auto kCaption = "Export der Sammlung";

    // The main window opens it modal (exec()). Its position comes from "ExportTOP" and
    // "ExportLEFT" and is written back there when it closes. The clock dates the calendar
    // export.
    ExportWizard(const CollectionModel &model, QWidget *parent, const Clock &clock = SystemClock::instance());

    // The options as the controls show them.
    ExportKind kind() const;
    ExportOptions options() const;
    const WizardPage &page() const { return m_page; }

    // The three buttons and "&Sichern".
    void next();
    void back();
    ExportOutcome save();

    // What "ö&ffnen" does with the written file (the desktop's text editor unless a test
    // says otherwise).
    void setOpener(std::function<void(const QString &)> open) { m_open = std::move(open); }

    // Controls, for tests.
    QStackedWidget *pages() const { return m_pages; }
    QFrame *Seite(int index) const { return m_seite.at(size_t(index)); }
    QRadioButton *Option1(int index) const { return m_option1.at(size_t(index)); }
    QLineEdit *Text1() const { return m_text1; }
    QCheckBox *chkElement(int index) const { return m_chkElement.at(size_t(index)); }
    QRadioButton *SSOption1() const { return m_ssOption1; }
    QRadioButton *SSOption2() const { return m_ssOption2; }
    QCheckBox *Check1() const { return m_check1; }
    QCheckBox *Check3() const { return m_check3; }
    QPushButton *SSCommand1() const { return m_ssCommand1; }
    QPushButton *cmdZurueck() const { return m_back; }
    QPushButton *cmdWeiter() const { return m_next; }
    QPushButton *cmdEnde() const { return m_end; }
    // Below the pages: "Export gesichert: " and the file's name after a successful export.
    QLabel *savedLine() const { return m_savedLine; }

Q_SIGNALS:
    // The window closes (the main window releases tool bar button 9).
    void closed();

protected:
    void done(int result) override;

private:
    void buildPages();
    void layOut();
    void showPage(const WizardPage &page);
    QWidget *firstControl(int page) const;
    // A page's texts, for the buttons to tell where it has no control of its own.
    QString pageDescription(int page) const;
    void placeStored();

    const CollectionModel &m_model;
    const Clock &m_clock;
    WizardPage m_page;
    std::function<void(const QString &)> m_open;
    bool m_closed = false;

    QStackedWidget *m_pages = nullptr;
    std::array<QFrame *, 8> m_seite{};
    std::array<QRadioButton *, 4> m_option1{};
    QLineEdit *m_text1 = nullptr;
    std::array<QCheckBox *, 13> m_chkElement{};
    QRadioButton *m_ssOption1 = nullptr;
    QRadioButton *m_ssOption2 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check3 = nullptr;
    QPushButton *m_ssCommand1 = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_end = nullptr;
    QLabel *m_savedLine = nullptr;
};

} // namespace qav
