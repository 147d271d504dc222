#pragma once

// The form's font, 宋体 13 px, made the application's so that every control has it. A library
// of its own, so that the start-up benchmark's bare window can show its text in the very same
// font without the rest of the window.
void useFormFont();
