// The editor's texts of contact sheets and printing.
#include "TextsEditorParts.h"

namespace Res {

// Builds the contact sheet and printing share of the editor's string table as pairs of key and
// text. Each call returns a new table by value, so the caller owns what it gets.
TStringTable EditorPrintingTexts()
{
    // The keys are names for code to look texts up by, so a text can be reworded here alone, while
    // a renamed key must change wherever it is used. Where a text holds two %S their order carries
    // meaning: "%S pages saved as %S" takes the count first, then the file.
    return TStringTable{
        {"SheetPhotoUnreadable", "The photo %S cannot be read (%S)."},
        {"SheetPageNotSaved", "The page could not be saved as %S (%S)."},
        {"PrintFailed", "Printing on %S failed. Nothing more was printed."},
        {"PrintPhotoNotPrepared", "The photo could not be prepared for printing (%S)."},
        {"PrintJobName", "Contactsheet"},
        {"SaveSheetPdf", "Save as PDF..."},
        {"SaveSheetPdfHint", "Save all pages as one PDF document"},
        {"SaveSheetPdfTitle", "Save contactsheet as PDF"},
        {"PdfFilesFilter", "PDF document (*.pdf)"},
        {"SheetPdfExistsOverwrite", "%S already exists. Overwrite?"},
        {"SavingSheetPdf", "Saving the pages as PDF..."},
        {"SheetPdfSaved", "%S pages saved as %S"},
        {"SheetPdfSavedOne", "The page was saved as %S"},
        {"SheetPdfNotSaved", "The pages could not be saved as %S (%S). No file was written."},
        {"SheetNoPrinterInstalled", "There is no printer installed, so the pages cannot be printed. They can be saved with \"Save as PDF...\" instead."},
        {"SheetNoPrinterChosen", "No printer is chosen, so the pages cannot be printed. Choose one with \"Select\" in \"Print options\" (page \"Printer\"), or save the pages with \"Save as PDF...\"."},
        {"SheetNoPrinterName", "No printer installed"},
        {"SheetNoPrinterChosenName", "No printer chosen"},
    };
}

} // namespace Res
