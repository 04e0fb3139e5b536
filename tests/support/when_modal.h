#pragma once
// Answers a modal window the code under test opens with exec(): `act` runs on the next modal window
// of type W once it is up, polling the event loop for up to five seconds.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {

template <class W> void whenModal(std::function<void(W&)> act, int triesLeft = 500) {
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [act = std::move(act), triesLeft]() mutable {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            act(*window);
        } else if (triesLeft > 0) {
            whenModal<W>(std::move(act), triesLeft - 1);
        } else {
            ADD_FAILURE() << "no modal " << W::staticMetaObject.className();
        }
    });
}

} // namespace vx::test
