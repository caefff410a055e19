// The caption progress bar on the offscreen platform: what it paints, read
// from grabbed images at known pixels, and when it paints, counted by an
// event filter. Updates asked for are delivered by a pass of the event loop
// that also paints a sentinel widget of the same window, so a missing paint
// is seen without waiting for time to pass.
#include "dialogs/caption_progress_ctrl.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_template.h"
#include "dialogs/template_dialog.h"
#include "tests/support/modal_driver.h"

namespace {

constexpr int kBarWidth = 300;
constexpr int kBarHeight = 30;
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kMagenta(255, 0, 255);

class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

int CountColor(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) count += image.pixelColor(x, y) == color;
    }
    return count;
}

// The smallest rectangle that holds every pixel of the colour.
QRect ColorBounds(const QImage& image, const QColor& color)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Every pixel of the column (or of the row) has the colour.
bool ColumnIs(const QImage& image, int x, const QColor& color)
{
    return CountColor(image, QRect(x, 0, 1, image.height()), color) == image.height();
}

bool RowIs(const QImage& image, int y, const QColor& color)
{
    return CountColor(image, QRect(0, y, image.width(), 1), color) == image.width();
}

// Sets the application palette for a while; the old one comes back after.
class PaletteChange {
public:
    explicit PaletteChange(const QPalette& palette) : m_old(QGuiApplication::palette())
    {
        QGuiApplication::setPalette(palette);
    }
    ~PaletteChange() { QGuiApplication::setPalette(m_old); }
    PaletteChange(const PaletteChange&) = delete;
    PaletteChange& operator=(const PaletteChange&) = delete;

private:
    QPalette m_old;
};

class CaptionProgressCtrlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { huxtest::TestApplication(); }

    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(kBarWidth + 20, kBarHeight + 30);
        m_sentinel = new QWidget(m_window.get());
        m_sentinel->setGeometry(0, kBarHeight + 10, 10, 10);
        m_sentinel->installEventFilter(&m_sentinelPaints);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        NewBar();
    }

    // A new bar in the window, shown (it has a window) unless told, with a
    // large aliased font, so that glyph pixels have the caption colour
    // exactly; every paint of its showing delivered.
    void NewBar(bool shown = true)
    {
        delete m_bar;
        m_paints.count = 0;
        m_bar = new CCaptionProgressCtrl(m_window.get());
        m_bar->setGeometry(0, 0, kBarWidth, kBarHeight);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(20);
        font.setStyleStrategy(QFont::NoAntialias);
        m_bar->setFont(font);
        m_bar->installEventFilter(&m_paints);
        if (!shown) return;
        m_bar->show();
        Settle();
    }

    // The colours of the progress dialog: bar black, caption blue over the
    // rest and green over the bar.
    void UseDialogColours()
    {
        m_bar->SetBarColor(kBlack);
        m_bar->SetTextColorOverBackground(kBlue);
        m_bar->SetTextColorOverBar(kGreen);
    }

    // Delivers every paint asked for so far in the window.
    void Settle()
    {
        const int before = m_sentinelPaints.count;
        m_sentinel->update();
        ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return m_sentinelPaints.count > before; }))
            << "the window was not painted";
    }

    // Paints of the bar that an action causes once its updates are delivered.
    int PaintsOf(const std::function<void()>& action)
    {
        const int before = m_paints.count;
        action();
        Settle();
        return m_paints.count - before;
    }

    // Grabbing paints the bar; these paints are not counted as its own.
    QImage Grab()
    {
        const int paints = m_paints.count;
        QImage image = m_bar->grab().toImage();
        m_paints.count = paints;
        return image;
    }

    PaintCounter m_paints;
    PaintCounter m_sentinelPaints;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_sentinel = nullptr;
    CCaptionProgressCtrl* m_bar = nullptr;
};

TEST_F(CaptionProgressCtrlTest, DefaultsGiveAnEmptyBarWithZeroPercentCentred)
{
    int lower = -1;
    int upper = -1;
    m_bar->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(m_bar->GetPos(), 0);
    EXPECT_EQ(m_bar->GetStep(), 1);
    EXPECT_TRUE(m_bar->GetShowText());
    EXPECT_TRUE(m_bar->GetWindowText().isEmpty());
    EXPECT_EQ(m_bar->text(), "0%");

    const QPalette system = QGuiApplication::palette();
    EXPECT_EQ(m_bar->GetBarColor(), system.color(QPalette::Highlight));
    EXPECT_EQ(m_bar->GetBackgroundColor(), system.color(QPalette::Base));
    EXPECT_EQ(m_bar->GetTextColorOverBackground(), system.color(QPalette::Highlight));
    EXPECT_EQ(m_bar->GetTextColorOverBar(), system.color(QPalette::Base));
    ASSERT_NE(system.color(QPalette::Highlight), system.color(QPalette::Base));

    const QImage image = Grab();
    const QColor background = system.color(QPalette::Base);
    EXPECT_TRUE(ColumnIs(image, 0, background)) << "nothing done";
    EXPECT_TRUE(ColumnIs(image, kBarWidth - 1, background));
    EXPECT_TRUE(RowIs(image, 0, background));
    const QRect caption = ColorBounds(image, system.color(QPalette::Highlight));
    ASSERT_FALSE(caption.isEmpty()) << "no caption in the text colour over the background";
    EXPECT_NEAR(caption.center().x(), kBarWidth / 2, 2);
    EXPECT_NEAR(caption.center().y(), kBarHeight / 2, 3);
}

// The colours are the system's when the bar is made; a later change of them
// reaches new bars only.
TEST_F(CaptionProgressCtrlTest, SystemColoursAreReadOnceWhenTheBarIsMade)
{
    const QColor madeWith = m_bar->GetBarColor();
    QPalette changed = QGuiApplication::palette();
    changed.setColor(QPalette::Highlight, QColor(200, 0, 0));
    changed.setColor(QPalette::Base, QColor(0, 200, 0));
    const PaletteChange change(changed);

    EXPECT_EQ(m_bar->GetBarColor(), madeWith);
    m_bar->SetRange(0, 1);
    m_bar->SetPos(1);
    EXPECT_TRUE(ColumnIs(Grab(), 0, madeWith));

    CCaptionProgressCtrl later;
    EXPECT_EQ(later.GetBarColor(), QColor(200, 0, 0));
    EXPECT_EQ(later.GetBackgroundColor(), QColor(0, 200, 0));
    EXPECT_EQ(later.GetTextColorOverBackground(), QColor(200, 0, 0));
    EXPECT_EQ(later.GetTextColorOverBar(), QColor(0, 200, 0));
}

TEST_F(CaptionProgressCtrlTest, OneStepOfThreeFillsAThirdAndReadsThirtyThreePercent)
{
    UseDialogColours();
    m_bar->SetRange(0, 3);
    EXPECT_EQ(m_bar->StepIt(), 0);
    EXPECT_EQ(m_bar->GetPos(), 1);
    EXPECT_EQ(m_bar->text(), "33%") << "truncated, not rounded";

    const QImage image = Grab();
    const QColor background = m_bar->GetBackgroundColor();
    EXPECT_TRUE(ColumnIs(image, 0, kBlack));
    EXPECT_TRUE(ColumnIs(image, 99, kBlack)) << "the done part is 100 pixels";
    EXPECT_TRUE(ColumnIs(image, 100, background));
    EXPECT_TRUE(ColumnIs(image, kBarWidth - 1, background));
    EXPECT_EQ(CountColor(image, QRect(0, 0, 100, kBarHeight), kBlack), 100 * kBarHeight);

    // The caption lies wholly over the rest, centred on the whole bar.
    const QRect caption = ColorBounds(image, kBlue);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_GE(caption.left(), 100);
    EXPECT_NEAR(caption.center().x(), kBarWidth / 2, 2);
    EXPECT_EQ(CountColor(image, image.rect(), kGreen), 0);

    m_bar->StepIt();
    EXPECT_EQ(m_bar->text(), "66%");
}

// A caption across the edge: green where it lies over the bar, blue over
// the rest, as one text centred on the whole bar.
TEST_F(CaptionProgressCtrlTest, TheCaptionTakesTheColourOfTheSideItLiesOn)
{
    UseDialogColours();
    m_bar->SetRange(0, 2);
    m_bar->SetPos(1);
    m_bar->SetWindowText(QString::fromUtf8("已完成 50.0%"));
    EXPECT_EQ(m_bar->text(), QString::fromUtf8("已完成 50.0%"));

    const QImage image = Grab();
    const int edge = kBarWidth / 2;
    const QRect done(0, 0, edge, kBarHeight);
    const QRect rest(edge, 0, kBarWidth - edge, kBarHeight);
    EXPECT_GT(CountColor(image, done, kGreen), 0) << "caption over the bar";
    EXPECT_EQ(CountColor(image, done, kBlue), 0);
    EXPECT_GT(CountColor(image, rest, kBlue), 0) << "caption over the rest";
    EXPECT_EQ(CountColor(image, rest, kGreen), 0);
    EXPECT_EQ(CountColor(image, done, kBlack) + CountColor(image, done, kGreen), edge * kBarHeight);
    EXPECT_EQ(CountColor(image, rest, m_bar->GetBackgroundColor()) + CountColor(image, rest, kBlue),
              (kBarWidth - edge) * kBarHeight);

    const QRect caption = ColorBounds(image, kGreen) | ColorBounds(image, kBlue);
    EXPECT_LT(caption.left(), edge - 20);
    EXPECT_GT(caption.right(), edge + 20);
    EXPECT_NEAR(caption.center().x(), kBarWidth / 2, 2);
}

TEST_F(CaptionProgressCtrlTest, TheWindowTextReplacesThePercentageUntilItIsEmpty)
{
    m_bar->SetWindowText("abc");
    EXPECT_EQ(m_bar->windowTitle(), "abc") << "the window's own text changes too";
    EXPECT_EQ(m_bar->GetWindowText(), "abc");
    EXPECT_EQ(m_bar->text(), "abc");

    m_bar->setWindowTitle("xyz");
    EXPECT_EQ(m_bar->GetWindowText(), "xyz");

    m_bar->SetWindowText(QString());
    EXPECT_TRUE(m_bar->GetWindowText().isEmpty()) << "a null text counts as empty";
    EXPECT_EQ(m_bar->text(), "0%");

    m_bar->SetShowText(false);
    EXPECT_TRUE(m_bar->text().isEmpty());
    m_bar->SetRange(0, 1);
    m_bar->SetPos(1);
    const QImage image = Grab();
    EXPECT_EQ(CountColor(image, image.rect(), m_bar->GetBarColor()), kBarWidth * kBarHeight)
        << "no caption drawn at all";
}

// The copy holds at most one unit less than the buffer, then a zero; a
// surrogate pair is copied whole or not at all.
TEST_F(CaptionProgressCtrlTest, GettingTheWindowTextCopiesWhatTheBufferHolds)
{
    struct Case {
        const char* caption;
        int bufferSize;
        int copied;
        const char* text;
    };
    const Case cases[] = {
        {"abc", 1, 0, ""}, {"abc", 2, 1, "a"}, {"abc", 3, 2, "ab"}, {"abc", 4, 3, "abc"},     {"abc", 10, 3, "abc"},
        {"", 5, 0, ""},    {"a😀b", 3, 1, "a"}, {"a😀b", 4, 3, "a😀"}, {"已完成", 3, 2, "已完"},
    };
    for (const Case& c : cases) {
        m_bar->SetWindowText(QString::fromUtf8(c.caption));
        std::vector<QChar> buffer(12, QChar('#'));
        EXPECT_EQ(m_bar->GetWindowText(buffer.data(), c.bufferSize), c.copied) << c.caption << " " << c.bufferSize;
        EXPECT_EQ(QString(buffer.data(), c.copied), QString::fromUtf8(c.text)) << c.caption << " " << c.bufferSize;
        EXPECT_EQ(buffer[c.copied], QChar(0)) << c.caption << " " << c.bufferSize;
        EXPECT_EQ(buffer[c.bufferSize], QChar('#')) << "written beyond the buffer";
    }
    std::vector<QChar> untouched(4, QChar('#'));
    EXPECT_EQ(m_bar->GetWindowText(untouched.data(), 0), 0);
    EXPECT_EQ(untouched[0], QChar('#')) << "no room, not even for the zero";
    EXPECT_EQ(m_bar->GetWindowText(nullptr, 8), 0);
}

TEST_F(CaptionProgressCtrlTest, OperationsGiveThePreviousValues)
{
    EXPECT_EQ(m_bar->SetStep(5), 1);
    EXPECT_EQ(m_bar->SetStep(3), 5);
    EXPECT_EQ(m_bar->SetPos(10), 0);
    EXPECT_EQ(m_bar->StepIt(), 10);
    EXPECT_EQ(m_bar->GetPos(), 13);
    m_bar->SetRange(20, 10);
    EXPECT_EQ(m_bar->SetPos(-7), 13) << "never clamped to the range";
    EXPECT_EQ(m_bar->GetPos(), -7);

    m_bar->SetPos(INT_MAX - 1);
    EXPECT_EQ(m_bar->StepIt(), INT_MAX - 1);
    EXPECT_EQ(m_bar->GetPos(), INT_MAX) << "a step past the largest position stops there";
}

TEST_F(CaptionProgressCtrlTest, WithoutAWindowThePositionDoesNotChange)
{
    NewBar(false);
    EXPECT_EQ(m_bar->SetPos(5), -1);
    EXPECT_EQ(m_bar->StepIt(), -1);
    EXPECT_EQ(m_bar->GetPos(), 0);
    m_bar->SetShowText(false);
    EXPECT_FALSE(m_bar->GetShowText()) << "stored all the same";

    m_bar->show();
    EXPECT_EQ(m_bar->SetPos(5), 0);
    EXPECT_EQ(m_bar->GetPos(), 5);
}

// Which changes repaint the bar: a text or a done width that changes does,
// a text set to what it was, a position that leaves the width alone, the
// range, step and colours do not.
TEST_F(CaptionProgressCtrlTest, OnlyAChangedTextOrDoneWidthRepaints)
{
    struct Case {
        const char* what;
        std::function<void(CCaptionProgressCtrl&)> before;
        std::function<void(CCaptionProgressCtrl&)> action;
        int paints;
    };
    const auto nothing = [](CCaptionProgressCtrl&) {};
    const Case cases[] = {
        {"the same window text", [](auto& bar) { bar.SetWindowText("abc"); },
         [](auto& bar) { bar.SetWindowText("abc"); }, 0},
        {"the same empty window text", [](auto& bar) { bar.SetWindowText(""); },
         [](auto& bar) { bar.SetWindowText(QString()); }, 0},
        {"another window text", [](auto& bar) { bar.SetWindowText("abc"); },
         [](auto& bar) { bar.SetWindowText("abd"); }, 1},
        {"show text as it was", nothing, [](auto& bar) { bar.SetShowText(true); }, 0},
        {"show text changed", nothing, [](auto& bar) { bar.SetShowText(false); }, 1},
        {"range, step and colours", nothing,
         [](auto& bar) {
             bar.SetRange(0, 3);
             bar.SetStep(2);
             bar.SetBarColor(kBlack);
             bar.SetTextColorOverBackground(kBlue);
             bar.SetTextColorOverBar(kGreen);
         },
         0},
        {"the position as it was", [](auto& bar) { bar.SetPos(0); }, [](auto& bar) { bar.SetPos(0); }, 0},
        // 150 pixels over 1000: 9 and 10 both give a width of 1, and the
        // percentage goes from 0 to 1 unseen.
        {"a position of the same width",
         [](auto& bar) {
             bar.resize(150, kBarHeight);
             bar.SetRange(0, 1000);
             bar.SetPos(9);
         },
         [](auto& bar) { bar.SetPos(10); }, 0},
        {"a position of another width", [](auto& bar) { bar.SetPos(0); }, [](auto& bar) { bar.SetPos(1); }, 1},
    };
    for (const Case& c : cases) {
        NewBar();
        c.before(*m_bar);
        Settle();
        EXPECT_EQ(PaintsOf([&] { c.action(*m_bar); }), c.paints) << c.what;
    }
}

// The redraw of a new done width happens within the call; so does the first
// position change after a resize, whatever the width.
TEST_F(CaptionProgressCtrlTest, ANewDoneWidthRepaintsAtOnceAndAResizeForcesTheNext)
{
    m_bar->SetRange(0, 3);
    m_bar->SetPos(0);
    Settle();
    const int before = m_paints.count;
    m_bar->SetPos(1);
    EXPECT_EQ(m_paints.count, before + 1) << "painted before the call returned";

    // Only the height changes, so the done width stays 100 pixels.
    m_bar->resize(kBarWidth, kBarHeight - 4);
    Settle();
    const int afterResize = m_paints.count;
    m_bar->SetPos(1);
    EXPECT_EQ(m_paints.count, afterResize + 1) << "the same position repaints after a resize";
    m_bar->SetPos(1);
    EXPECT_EQ(m_paints.count, afterResize + 1);

    m_bar->resize(kBarWidth - 30, kBarHeight);
    Settle();
    m_bar->SetPos(1);
    const QImage image = Grab();
    EXPECT_TRUE(ColumnIs(image, 89, m_bar->GetBarColor())) << "a third of 270 pixels";
    EXPECT_TRUE(ColumnIs(image, 90, m_bar->GetBackgroundColor()));
}

// An empty or inverted range paints nothing: drawn into an image filled
// beforehand, the bar leaves it as it was. It is painted once when asked,
// and then asks for nothing more.
TEST_F(CaptionProgressCtrlTest, AnEmptyRangePaintsNothingAndAsksForNoMorePaint)
{
    const auto rendered = [this] {
        QImage image(m_bar->size(), QImage::Format_ARGB32);
        image.fill(kMagenta);
        m_bar->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    m_bar->SetRange(0, 3);
    m_bar->SetPos(1);
    ASSERT_LT(CountColor(rendered(), QRect(0, 0, kBarWidth, kBarHeight), kMagenta), kBarWidth * kBarHeight)
        << "a bar with a range paints into the image";

    struct Case {
        int lower;
        int upper;
        int position;
    };
    const Case cases[] = {{5, 5, 5}, {5, 5, 9}, {5, 5, INT_MIN}, {0, 0, INT_MAX}, {6, 5, 5}, {INT_MAX, INT_MIN, 0}};
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.lower) + ".." + std::to_string(c.upper) + " at " + std::to_string(c.position);
        NewBar();
        m_bar->SetRange(c.lower, c.upper);
        m_bar->SetPos(c.position);
        EXPECT_EQ(m_bar->GetPos(), c.position) << what;
        EXPECT_TRUE(m_bar->text().isEmpty()) << what;
        EXPECT_EQ(CountColor(rendered(), QRect(0, 0, kBarWidth, kBarHeight), kMagenta), kBarWidth * kBarHeight) << what;
        EXPECT_EQ(PaintsOf([this] { m_bar->update(); }), 1) << what;
        EXPECT_EQ(PaintsOf([] {}), 0) << what << ": asks for paint again";
        EXPECT_EQ(PaintsOf([this] { m_bar->SetPos(m_bar->GetPos() / 2 + 1); }), 0)
            << what << ": an empty range has nothing done, whatever the position";
    }
}

// Positions far outside the range and ranges wider than an int: the done
// part is all or nothing, the percentage stops at the largest int.
TEST_F(CaptionProgressCtrlTest, PositionsFarOutsideTheRangeFillAllOrNothing)
{
    struct Case {
        int lower;
        int upper;
        int position;
        bool allDone;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, INT_MAX, true, "2147483647%"},      {0, 1, INT_MIN, false, "-2147483648%"},
        {INT_MIN, INT_MAX, INT_MAX, true, "100%"}, {INT_MIN, INT_MAX, INT_MIN, false, "0%"},
        {-1, INT_MAX, INT_MAX, true, "100%"},      {0, 100, 250, true, "250%"},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.lower) + ".." + std::to_string(c.upper) + " at " + std::to_string(c.position);
        NewBar();
        m_bar->SetShowText(false);
        m_bar->SetRange(c.lower, c.upper);
        m_bar->SetPos(c.position);
        const QImage image = Grab();
        const QColor fill = c.allDone ? m_bar->GetBarColor() : m_bar->GetBackgroundColor();
        EXPECT_EQ(CountColor(image, image.rect(), fill), kBarWidth * kBarHeight) << what;
        m_bar->SetShowText(true);
        EXPECT_EQ(m_bar->text(), c.text) << what;
    }
}

// The bar of the progress template, made by the builder through the
// control's factory: its border is a line of one pixel around the client
// area, which the done part is measured in.
TEST_F(CaptionProgressCtrlTest, TheTemplatesBorderFramesTheClientArea)
{
    const auto factory = [](const ControlTemplate& control, QWidget* parent) -> QWidget* {
        return control.kind == ControlKind::progressBar ? MakeCaptionProgressCtrl(control, parent) : nullptr;
    };
    TemplateDialog dialog(kProgressTemplate, nullptr, factory);
    auto* bar = dialog.Control<CCaptionProgressCtrl>(4004);
    ASSERT_NE(bar, nullptr);
    dialog.show();
    const QRect client = bar->contentsRect();
    EXPECT_EQ(client, bar->rect().adjusted(1, 1, -1, -1));
    bar->SetShowText(false);
    bar->SetRange(0, 2);
    bar->SetPos(1);

    const QImage image = bar->grab().toImage();
    const QColor border = QGuiApplication::palette().color(QPalette::WindowText);
    EXPECT_TRUE(RowIs(image, 0, border));
    EXPECT_TRUE(RowIs(image, image.height() - 1, border));
    EXPECT_TRUE(ColumnIs(image, 0, border));
    EXPECT_TRUE(ColumnIs(image, image.width() - 1, border));
    const int doneWidth = client.width() / 2;
    EXPECT_EQ(CountColor(image, QRect(client.left(), client.top(), doneWidth, client.height()), bar->GetBarColor()),
              doneWidth * client.height());
    EXPECT_EQ(
        CountColor(image, QRect(client.left() + doneWidth, client.top(), client.width() - doneWidth, client.height()),
                   bar->GetBackgroundColor()),
        (client.width() - doneWidth) * client.height());

    ControlTemplate borderless;
    borderless.kind = ControlKind::progressBar;
    std::unique_ptr<QWidget> plain(MakeCaptionProgressCtrl(borderless, nullptr));
    EXPECT_EQ(plain->contentsRect(), plain->rect());
}

}  // namespace
