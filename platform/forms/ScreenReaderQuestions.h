#pragma once

#include <cstdint>

// A screen reader asks the program about its windows over the accessibility bus and waits for each
// answer before it asks the next. Qt answers on the GUI thread, from the event loop: while a fast
// tick holds the thread for its blank second, tick after tick, a question waited for the moment
// between two ticks, and reading one window took minutes (the reader gave up and saw no windows).
//
// Sleeps that long (as Sleep does), answering meanwhile the questions that have come in. Only the
// screen reader's questions are taken: no input, no timer, no repaint runs inside the pause. A
// press asked for by the reader is answered as Qt answers it, with an animated click that runs
// from the event loop after the tick. The answering stops a little before the end, so that the
// pause is not stretched by an answer in progress.
void sleepAnsweringScreenReader(std::uint32_t milliseconds);

// True while such a pause answers a question. What the reader asks a control to do, Qt does at
// once in the answer (a radio button toggled); the program's own handler for it runs after the
// tick, from the event loop, never inside the tick.
bool answeringScreenReaderInPause();

// Starts noting which objects the screen reader's questions go to. Called by installAccessibility.
void watchScreenReaderQuestions();
