// The one source of a precompiled-header target: the header itself is the
// compiled part (see CMakeLists.txt, "Precompiled headers").
