#pragma once

// The collector's print dialog: the two forms ("Jahreskalender" with its year and page
// form, "Liste"), whether dimmed entries are printed, and the preview of the pages; from
// here to the printer (the desktop's print dialog) or into a PDF file. What goes on paper
// is made by CollectionPrint; the dialog only shows the choices and forwards them.

#include "exchange/collectionprint.h"

#include <QDialog>
#include <QPrinter>

class QCheckBox;
class QPrintPreviewWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qav {

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    // `year`: the year the calendar starts on (this year).
    PrintDialog(const QString &collection, const QList<CollectorRow> &rows, const QFont &font, int year,
                QWidget *parent = nullptr);

    PrintChoice choice() const;
    const CollectionPrint &job() const { return m_job; }
    QPrinter &printer() { return m_printer; }

    // The controls, for tests.
    QRadioButton *calendarForm() const { return m_calendar; }
    QRadioButton *listForm() const { return m_list; }
    QSpinBox *yearBox() const { return m_year; }
    QRadioButton *monthPages() const { return m_monthPages; }
    QRadioButton *yearPage() const { return m_yearPage; }
    QCheckBox *dimmedBox() const { return m_dimmed; }
    QPrintPreviewWidget *preview() const { return m_preview; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *pdfButton() const { return m_pdf; }

public Q_SLOTS:
    // The desktop's print dialog, then the pages to the chosen printer (the dialog closes).
    void printPages();
    // "Als PDF speichern": the file asked through the suite's dialogs.
    void savePdf();

private:
    void choiceChanged();

    CollectionPrint m_job;
    QPrinter m_printer;
    QRadioButton *m_calendar = nullptr;
    QRadioButton *m_list = nullptr;
    QSpinBox *m_year = nullptr;
    QRadioButton *m_monthPages = nullptr;
    QRadioButton *m_yearPage = nullptr;
    QCheckBox *m_dimmed = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_pdf = nullptr;
};

// Opens the print dialog for the collection `model` holds (the hook of the window's key and
// context-menu entry).
void openPrintDialog(QWidget *parent, const CollectionModel &model, const QFont &font, int year);

} // namespace qav
