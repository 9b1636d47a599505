// Answers 1 and includes no header at all.
int Plain() { return 1; }
