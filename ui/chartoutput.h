#pragma once
// The chart on paper and in files: the picture of "Save pic", printing, the
// exported pictures and the images of `zephal-cli render`. Every file is written
// beside its place and renamed into it only once complete, so a full disk or a
// failed writer leaves the old file as it was. Failures raise EChartOutputError
// with a user-facing message.
#include <QSize>
#include <QString>

#include "engine/errors.h"

class QPrinter;
class TPlotChart;

ZEPHAL_EXCEPTION_CLASS(EChartOutputError, Exception);

inline constexpr const char* kPictureFileName = "graphpic.bmp";
inline constexpr const char* kCannotCreateFileMessage = "Cannot create file \"%s\"";
inline constexpr const char* kCannotWriteFileMessage = "Cannot write file \"%s\"";
inline constexpr const char* kNoPrinterMessage =
    "No printer is installed. Install a printer, or choose printing to a file in Print Setup.";
inline constexpr const char* kPrintFailedMessage = "Printing failed: the printer could not be started";
inline constexpr const char* kUnknownImageTypeMessage =
    "Unknown picture type \"%s\": use .bmp, .png, .pdf or .svg";

// The picture formats WriteChartPicture knows, lower case, as file extensions.
bool IsChartPictureFormat(const QString& format);

// The chart drawn at size into fileName as format ("bmp", "png", "pdf" or
// "svg", any case). The old file is replaced only by a complete picture.
void WriteChartPicture(TPlotChart& chart, const QString& fileName, const QString& format, const QSize& size);

// The chart drawn at size into fileName, the format taken from its extension.
void WriteChartFile(TPlotChart& chart, const QString& fileName, const QSize& size);

// A Windows BMP as wide and high as the chart, showing what it shows now.
void SaveChartPicture(TPlotChart& chart, const QString& fileName);

// One page: the whole chart scaled into the page, its proportions kept, on a
// white back wall; the chart's own background comes back whatever happens.
// A printer set to print into a PDF file writes it like a picture.
void PrintChart(TPlotChart& chart, QPrinter& printer);
