#pragma once
// The chart on paper and in files: the picture of "Save pic", printing, and the
// images of `zephal-cli render`. Failures raise Exception with a user-facing message.
#include <QSize>
#include <QString>

#include "engine/errors.h"

class QPrinter;
class TPlotChart;

ZEPHAL_EXCEPTION_CLASS(EChartOutputError, Exception);

inline constexpr const char* kPictureFileName = "graphpic.bmp";
inline constexpr const char* kCannotCreateFileMessage = "Cannot create file \"%s\"";
inline constexpr const char* kNoPrinterMessage =
    "No printer is installed. Install a printer, or choose printing to a file in Print Setup.";
inline constexpr const char* kPrintFailedMessage = "Printing failed: the printer could not be started";
inline constexpr const char* kUnknownImageTypeMessage =
    "Unknown picture type \"%s\": use .bmp, .png, .svg or .pdf";

// A Windows BMP as wide and high as the chart, showing what it shows now.
void SaveChartPicture(TPlotChart& chart, const QString& fileName);

// One page: the whole chart scaled into the page, its proportions kept, on a
// white back wall; the chart's own background comes back whatever happens.
void PrintChart(TPlotChart& chart, QPrinter& printer);

// The chart drawn at size into fileName, as BMP, PNG, SVG or PDF by its extension.
void WriteChartFile(TPlotChart& chart, const QString& fileName, const QSize& size);
