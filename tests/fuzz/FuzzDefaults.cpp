// Sanitizer defaults of the fuzz binaries. Qt keeps process-wide caches and the
// harnesses keep one application object for the whole run: none of that is a leak worth
// a finding.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
