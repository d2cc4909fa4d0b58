#include "gui_main.h"
#include "util/error.h"

#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Fails on every user event it receives.
class Thrower : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw QV::util::Error(QV::util::errors::Read);
        return QObject::event(e);
    }
};

class KeyThrower : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        ++presses;
        throw QV::util::Error(QV::util::errors::Seek);
    }
};

} // namespace

// A failure escaping an event handler is caught by the application, shown
// once through its failure display, and the event loop goes on.
class TestApplication : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FailureLog> log_; // failures the test expects

private slots:
    void init() { log_ = std::make_unique<testsupport::FailureLog>(true); }
    void cleanup() { log_.reset(); }

    void throwsFromATimer_data()
    {
        QTest::addColumn<std::function<void()>>("thrower");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed text") << std::function<void()>([] { throw QV::util::Error(QV::util::errors::Write); })
                                    << "file write error";
        QTest::newRow("standard exception")
            << std::function<void()>([] { throw std::out_of_range("vector"); }) << "vector";
        // A failure without a message shows an empty one.
        QTest::newRow("no message") << std::function<void()>([] { throw 42; }) << "";
    }
    void throwsFromATimer()
    {
        QFETCH(std::function<void()>, thrower);
        QFETCH(QString, text);
        bool after = false;
        QTimer::singleShot(0, this, thrower);
        QTimer::singleShot(10, this, [&after] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(log_->failures, QStringList{text});
    }

    // A widget's own handler failing on a key typed into it.
    void throwsFromAKeyHandler()
    {
        KeyThrower widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        QTest::keyClick(&widget, Qt::Key_A);
        QCOMPARE(widget.presses, 1);
        QCOMPARE(log_->failures, QStringList{"file seek error"});

        // The widget and the loop still work.
        QTest::keyClick(&widget, Qt::Key_B);
        QCOMPARE(widget.presses, 2);
        bool ran = false;
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
        QCOMPARE(log_->failures, (QStringList{"file seek error", "file seek error"}));
    }

    // An event sent from inside a handler that fails is reported by the
    // innermost delivery only, and the outer handler goes on.
    void nestedDeliveryReportsOnce()
    {
        Thrower inner;
        bool outerFinished = false;
        QTimer::singleShot(0, this, [&] {
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&inner, &e);
            outerFinished = true;
        });
        QTRY_VERIFY(outerFinished);
        QCOMPARE(log_->failures, QStringList{"file read error"});
    }
};

VEX_GUI_TEST_MAIN(TestApplication)
#include "test_application.moc"
