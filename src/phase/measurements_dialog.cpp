#include "phase/measurements_dialog.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "phase/phase_diagram_window.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
#include "widgets/qtext.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace termika {

MeasurementsDialog::MeasurementsDialog(PhaseDiagramWindow* window)
    : QDialog(window)
    , window_(window)
{
    setWindowTitle(QStringLiteral("Измерения: ") + window->windowTitle());
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("Точки, по одной в строке: T (K), x (доля второго вещества), кривая — "
                                             "ж (верхняя фаза), тв (нижняя) или э (эвтектика, x можно не указывать)."),
        this));
    top->itemAt(0)->widget()->setProperty("wordWrap", true);
    PointsEdit = new QPlainTextEdit(this);
    PointsEdit->setPlaceholderText(QStringLiteral("# T x кривая\n1000 0,2 ж\n980 0,2 тв\n625 0,587 э"));
    top->addWidget(PointsEdit, 2);
    PointsStatus = new QLabel(this);
    top->addWidget(PointsStatus);
    auto* files = new QHBoxLayout;
    LoadButton = new QPushButton(QStringLiteral("Загрузить…"), this);
    SaveButton = new QPushButton(QStringLiteral("Сохранить…"), this);
    files->addWidget(LoadButton);
    files->addWidget(SaveButton);
    SaveButton->setShortcut(QKeySequence::Save);
    files->addStretch(1);
    top->addLayout(files);
    auto* fit = new QHBoxLayout;
    fit->addWidget(new QLabel(QStringLiteral("Подбирать:"), this));
    const char* names[] = { "A фазы 1", "B фазы 1", "A фазы 2", "B фазы 2" };
    for (int k = 0; k < 4; ++k) {
        FitChecks[k] = new QCheckBox(QString::fromUtf8(names[k]), this);
        fit->addWidget(FitChecks[k]);
    }
    SymmetricCheck = new QCheckBox(QStringLiteral("одинаковые у обоих веществ"), this);
    SymmetricCheck->setChecked(true);
    fit->addWidget(SymmetricCheck);
    fit->addStretch(1);
    top->addLayout(fit);
    auto* buttons = new QHBoxLayout;
    FitButton = new QPushButton(QStringLiteral("Подобрать (модель Маргулеса)"), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(FitButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    top->addLayout(buttons);
    ResultView = new QPlainTextEdit(this);
    ResultView->setReadOnly(true);
    top->addWidget(ResultView, 1);
    resize(560, 460);

    const FitChoice defaults = DefaultFitChoice(window->Cigar->isChecked() ? PhaseKind::Cigar : PhaseKind::Eutectic);
    FitChecks[0]->setChecked(defaults.A1);
    FitChecks[1]->setChecked(defaults.B1);
    FitChecks[2]->setChecked(defaults.A2);
    FitChecks[3]->setChecked(defaults.B2);

    connect(PointsEdit, &QPlainTextEdit::textChanged, this, [this] { Points(); });
    connect(FitButton, &QPushButton::clicked, this, [this] { OnFit(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { hide(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] {
        const QString name = AskOpenFileName(this, QStringLiteral("Измеренные точки"),
            QStringLiteral("текстовый файл (*.txt);;все файлы (*)"), QStringLiteral("measurements"));
        if (!name.isEmpty())
            Load(name);
    });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        const QString name = AskSaveFileName(this, QStringLiteral("текстовый файл (*.txt);;все файлы (*)"), QStringLiteral("txt"));
        if (!name.isEmpty())
            Save(name);
    });
}

std::vector<MeasuredPoint> MeasurementsDialog::Points()
{
    std::vector<MeasuredPoint> points;
    try {
        points = ReadMeasuredPoints(FromQ(PointsEdit->toPlainText()));
        PointsStatus->setStyleSheet({});
        PointsStatus->setText(QStringLiteral("Точек: %1").arg(points.size()));
    } catch (const std::exception& e) {
        PointsStatus->setStyleSheet(QStringLiteral("color: #c00000"));
        PointsStatus->setText(ErrorMessages(e).join(QLatin1Char(' ')));
        points.clear();
    }
    window_->ShowMeasuredPoints(points);
    return points;
}

void MeasurementsDialog::OnFit()
{
    const std::vector<MeasuredPoint> points = Points();
    auto job = window_->CurrentJob(true); // a fit starts from the typed constants, and keeps the others
    if (!job) {
        ResultView->setPlainText(QStringLiteral("Сначала выберите вещества и их переходы (и числа в полях констант)."));
        return;
    }
    job->Margules = true;
    job->QuasiRegular = false;
    const FitChoice choice { FitChecks[0]->isChecked(), FitChecks[1]->isChecked(), FitChecks[2]->isChecked(),
        FitChecks[3]->isChecked(), SymmetricCheck->isChecked() };
    LastFit = FitMargules(*job, points, choice);
    const char sep = DecimalSeparator();
    QStringList lines;
    const QString unit = ToQ(TrimText(EnergyUnitName));
    for (const FittedConstant& c : LastFit.Constants) {
        const bool perKelvin = c.Field % 2 == 1;
        lines << ToQ(c.Name) + QStringLiteral(" = ") + ToQ(RealToStrG(7, c.Value, sep)) + QStringLiteral(" ± ")
                + (std::isfinite(static_cast<double>(c.StdError)) ? ToQ(RealToStrG(3, c.StdError, sep)) : QStringLiteral("—"))
                + QLatin1Char(' ') + unit + (perKelvin ? QStringLiteral("/(моль·K)") : QStringLiteral("/моль"));
    }
    if (!LastFit.Constants.empty())
        lines << QStringLiteral("Среднеквадратичная невязка: %1 K (точек %2)")
                     .arg(ToQ(RealToStrG(4, LastFit.RmsKelvins, sep)))
                     .arg(LastFit.Points);
    if (!LastFit.Problem.empty())
        lines << ToQ(LastFit.Problem);
    ResultView->setPlainText(lines.join(QLatin1Char('\n')));
    if (!LastFit.Constants.empty())
        window_->ApplyFit(LastFit);
}

void MeasurementsDialog::Load(const QString& fileName)
{
    if (!FileUsable(this, fileName, false))
        return;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        ReportError(this, QStringLiteral("Не могу открыть файл ") + fileName);
        return;
    }
    PointsEdit->setPlainText(QString::fromUtf8(f.readAll()));
}

void MeasurementsDialog::Save(const QString& fileName)
{
    if (!FileUsable(this, fileName, true))
        return;
    QFile f(fileName);
    const QByteArray text = (window_->SettingsText() + PointsEdit->toPlainText() + QLatin1Char('\n')).toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush())
        ReportError(this, QStringLiteral("Не удалось записать файл ") + fileName);
}

} // namespace termika
