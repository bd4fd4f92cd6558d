#pragma once

// Lets the program start reading the model it is about to open while it builds its windows:
// reading a part takes longer than the rest of a start-up. The read runs at once, in a reader
// process; the next render view to read a model takes its result when it reads the same file,
// unchanged since, and ends it otherwise.
class __attribute__((visibility("default"))) TvReadAhead {
public:
    static void Start(const char* fileName);
};
