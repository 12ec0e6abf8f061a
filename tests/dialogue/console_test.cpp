/*
 * Scripted input lines go through a Console, and both the value returned and the exact transcript
 * are checked. A test builds a ScriptTerminal from its input text, puts a Console on it, calls the
 * reading or printing methods and then compares the terminal's output(). The script is consumed
 * line by line, so a rejected answer must be followed by a usable one, or the read ends in a
 * Failure. Cursor moves need no input and depend on the terminal's tty flag and row count.
 */
#include "dialogue/console.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/failure.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;

TEST(ConsoleTest, PipedLinesAreEchoedAfterTheirPrompt) {
  ScriptTerminal t("3,1,2\nR\n");
  Console c(t);
  c.print_line();
  c.print_text("ENTER THE SEQUENCE OF ZERO REMOVAL  ");
  EXPECT_EQ(c.read_line(), "3,1,2");
  // Even an empty prompt is followed by "? ", whereas read_line above adds nothing to the text
  // already printed.
  EXPECT_EQ(c.read_word(""), "R");
  EXPECT_EQ(t.output(), "\nENTER THE SEQUENCE OF ZERO REMOVAL  3,1,2\n? R\n");
}

TEST(ConsoleTest, ANumberMustBeExactlyOneNumber) {
  // Every rejected line gets "?Redo from start" and the same prompt again.
  ScriptTerminal t("X\n\n1,2\n1 2\n1E99\n--1\n  -2.5D1  \n");
  Console c(t);
  // Blanks around the number and a D exponent are accepted: -2.5D1 is -2.5 * 10 = -25. The echo
  // keeps the blanks as typed.
  EXPECT_EQ(c.read_number("R"), real_of("-25"));
  const std::string redo = "?Redo from start\n";
  EXPECT_EQ(t.output(), "R? X\n" + redo + "R? \n" + redo + "R? 1,2\n" + redo +
                            "R? 1 2\n" + redo + "R? 1E99\n" + redo +
                            "R? --1\n" + redo + "R?   -2.5D1  \n");
}

TEST(ConsoleTest, ANumberLongerThanTheBoundIsAskedAgain) {
  const std::size_t n = kMaxNumberLength;
  // n - 3 zeros and the three characters of 2.5 make exactly n. One more zero leaves the value at
  // 2.5, so only the length can cause the refusal.
  const std::string longest = std::string(n - 3, '0') + "2.5";
  const std::string over = "0" + longest;
  // A line as long as the terminal keeps may have lost its end: no number,
  // even when all but its first character are blanks.
  const std::string cut = "7" + std::string(ProcessTerminal::kMaxLine - 1, ' ');
  const std::string million(1000000, '1');
  const std::string redo = "?Redo from start\n";
  {
    // The accepted line has two blanks on each side and so n + 4 characters: the bound applies to
    // the number without its blanks.
    ScriptTerminal t(over + "\n" + million + "\n" + cut + "\n  " + longest +
                     "  \n");
    Console c(t);
    EXPECT_EQ(c.read_number("R"), real_of("2.5"));
    EXPECT_EQ(t.output(), "R? " + over + "\n" + redo + "R? " + million + "\n" +
                              redo + "R? " + cut + "\n" + redo + "R?   " +
                              longest + "  \n");
  }
  {
    // The first read takes the n zeros as 0. The second refuses the next two lines and returns 3.
    ScriptTerminal t(std::string(n, '0') + "\n" + over + "\n" + longest +
                     "\n3\n");
    Console c(t);
    EXPECT_EQ(c.read_count(" * ", false), 0);
    EXPECT_EQ(c.read_count(" * ", false), 3);  // 2.5 is no count either
  }
}

TEST(ConsoleTest, ACountIsAWholeValueWithinSixteenBits) {
  struct Case {
    const char* typed;
    int value;  // -99999: asked again
  } cases[] = {
      {"2", 2},        {"2.0", 2},     {"2E0", 2},       {"20d-1", 2},
      {"-1", -1},      {"32767", 32767}, {"-32768", -32768}, {".5", -99999},
      {"32768", -99999}, {"1E5", -99999}, {"two", -99999}, {"0", 0},
  };
  for (const Case& k : cases) {
    // The 7 is reached only when the first line is refused, so getting 7 means it was asked again.
    ScriptTerminal t(std::string(k.typed) + "\n7\n");
    Console c(t);
    const Count got = c.read_count(" * ", false);
    EXPECT_EQ(got, k.value == -99999 ? 7 : k.value) << k.typed;
  }
}

TEST(ConsoleTest, AWordEndsAtACommaAndLosesItsBlanks) {
  struct Case {
    const char* typed;
    const char* word;
  } cases[] = {{"H", "H"}, {"  k  ", "k"}, {"Hz", "Hz"}, {"M,x", "M"},
               {"", ""},   {" , R", ""}};
  for (const Case& k : cases) {
    ScriptTerminal t(std::string(k.typed) + "\n");
    Console c(t);
    EXPECT_EQ(c.read_word(""), k.word) << k.typed;
  }
}

TEST(ConsoleTest, EndOfInputEndsTheRunAtEveryKindOfPrompt) {
  struct Case {
    const char* name;
    const char* input;  // a rejected line first: the retry must not loop
    std::function<void(Console&)> read;
  } cases[] = {
      {"line", "", [](Console& c) { c.read_line(); }},
      {"number", "x\n", [](Console& c) { c.read_number(""); }},
      {"count", "1.5\n", [](Console& c) { c.read_count("", false); }},
      {"word", "", [](Console& c) { c.read_word(""); }},
  };
  for (const Case& k : cases) {
    ScriptTerminal t(k.input);
    Console c(t);
    try {
      k.read(c);
      ADD_FAILURE() << k.name;
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kEndOfInput) << k.name;
    }
  }
}

TEST(ConsoleTest, CursorMovesOnATerminalMapToTheBottomRows) {
  // With 50 rows the move is shifted by 50 - 25 = 25: row 20 becomes 45 and row 24 becomes 49.
  // With 25 rows the shift is 0.
  ScriptTerminal tall("", /*tty=*/true, /*rows=*/50);
  Console c(tall);
  c.move_cursor(20, 45);
  c.move_cursor(24, 1);
  EXPECT_EQ(tall.output(), "\x1b[45;45H\x1b[49;1H");

  ScriptTerminal small("", true, 25);
  Console s(small);
  s.move_cursor(20, 45);
  EXPECT_EQ(small.output(), "\x1b[20;45H");
}

TEST(ConsoleTest, OffATerminalACursorMoveOnlyEndsAStartedLine) {
  ScriptTerminal t("");
  Console c(t);
  c.move_cursor(20, 45);  // line empty: nothing
  c.print_text("abc");
  c.move_cursor(24, 1);   // line started: ended
  // The line has already been ended, so a second move must not add a blank line.
  c.move_cursor(24, 1);
  EXPECT_EQ(t.output(), "abc\n");
}

}  // namespace
}  // namespace zl
