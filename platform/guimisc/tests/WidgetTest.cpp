#include "guimisc/dialog/WaitDialog.h"

#include "TestApp.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using guimisc::dialog::WaitDialog;

TEST(WaitDialog, ProgressAndCancel)
{
	ensureApp();
	WaitDialog d(nullptr);
	d.showProgressBar();
	d.setRange(0, 100);
	d.setUnknownLimitMode(300);
	d.setProgress(10);
	d.setMessage("Saving project file...");
	d.show();
	QApplication::processEvents();
	EXPECT_EQ(QString("Saving project file..."), d.message());
	EXPECT_GE(d.shownProgress(), 0);
	EXPECT_LE(d.shownProgress(), 100);

	// past the maximum is allowed and stays within the bar
	for (int p = 10; p < 1000; p += 37) {
		d.setProgress(p);
		EXPECT_GE(d.shownProgress(), 0) << p;
		EXPECT_LE(d.shownProgress(), 100) << p;
	}
	d.setUnknownLimitMode(0);
	d.setProgress(5000);
	EXPECT_EQ(100, d.shownProgress());
	EXPECT_EQ(5000, d.progress());

	QSignalSpy spy(&d, SIGNAL(canceled()));
	auto button = d.findChild<QPushButton*>("cancelButton");
	ASSERT_NE(nullptr, button);
	QTest::mouseClick(button, Qt::LeftButton);
	EXPECT_EQ(1, spy.count());
	EXPECT_TRUE(d.isCanceled());
	d.hide();
}

TEST(WaitDialog, CloseCountsAsCancel)
{
	ensureApp();
	WaitDialog d;
	QSignalSpy spy(&d, SIGNAL(canceled()));
	d.show();
	d.close();
	EXPECT_EQ(1, spy.count());
}
