#pragma once
// The render command's plain case, done in the program itself without Qt: a JPEG photo saved
// as JPEG, with no operation but at most one --resize within the saved photo's pixel limit,
// no scene, where the photo is decoded at a DCT reduction (see CmdRender.cpp), that stands
// upright as stored and has no colour profile; its metadata is kept as the module keeps it. Rows go from
// the decoder through the stretch straight into the encoder, so no picture is held whole.
// The pixels, the file and the messages are those of the command module's render.
//
// Args are the arguments after "render". True when it rendered (ExitCode set); false, with
// nothing written, when the render is not this case or anything at all goes differently
// (a damaged or unusual photo, a file that cannot be written): the command module then
// renders and reports as always.
bool LightRender(int argc, char** argv, int& exitCode);
