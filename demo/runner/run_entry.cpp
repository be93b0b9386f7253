// run_entry.cpp: morvane-run's executor as C entry points, for drivers that
// run it inside their own process (the Python batch runner): the same
// options, the same files and summary.csv as the program, without a process
// per picture. The runner's source is compiled here once more with its main
// renamed, so the two can never drift apart.
#include <cstdint>
#include <cstring>

#define main morvaneRunMain
#include "main.cpp"
#undef main

#define MVR_API extern "C" __attribute__((visibility("default")))

// Runs morvane-run with the given arguments (argv[0] is the program name);
// returns its exit status: 0 all steps succeeded, 1 a step or picture failed,
// 2 usage error.
MVR_API int32_t MVR_Run(int32_t argc, char** argv) {
    return morvaneRunMain(argc, argv);
}

// Checks the arguments as morvane-run does before it runs anything (options,
// sequence or step and its parameters, pictures, output folder); 0 when they
// pass, else 2 with the message, zero-terminated and cut to size, in message.
MVR_API int32_t MVR_Check(int32_t argc, char** argv, char* message, int32_t size) {
    std::string text;
    int32_t status = 0;
    try {
        const Options options = parse(argc, argv);
        Runner runner(options);
        runner.check();
    } catch (const UsageError& e) {
        text = e.message;
        status = 2;
    } catch (const std::exception& e) {
        text = e.what();
        status = 2;
    }
    if (message && size > 0) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(message, text.data(), n);
        message[n] = '\0';
    }
    return status;
}
