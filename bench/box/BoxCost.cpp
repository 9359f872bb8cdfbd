// What the loader's box costs per model opened: the editor's loader and the
// same loader without its box, run in turn on the same models, each run a
// whole process as the editor starts it.
//   box_cost <loader> <unboxed-loader> <runs> <model>...
// Prints a line per model, tab-separated: the model, the median wall time of
// each loader in ms, and their ratio; then the sums of the medians.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One load in ms, or a negative figure if the loader refused the model.
double load(const char* loader, const char* model, const std::string& out, const std::string& verdict)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execl(loader, loader, model, out.c_str(), verdict.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: %s <loader> <unboxed-loader> <runs> <model>...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[3]);
    char folder[] = "/tmp/vorla-box-cost.XXXXXX";
    if (!mkdtemp(folder)) return 2;
    const std::string out = std::string(folder) + "/out.osgb", verdict = std::string(folder) + "/verdict";
    double boxedSum = 0, unboxedSum = 0;
    int measured = 0;
    for (int m = 4; m < argc; ++m)
    {
        std::vector<double> boxed, unboxed;
        bool refused = false;
        for (int r = 0; r < runs && !refused; ++r)
        {
            // In turn, so that whatever else the machine does falls on both.
            unboxed.push_back(load(argv[2], argv[m], out, verdict));
            boxed.push_back(load(argv[1], argv[m], out, verdict));
            refused = unboxed.back() < 0 || boxed.back() < 0;
        }
        if (refused) continue;
        const double b = median(boxed), u = median(unboxed);
        boxedSum += b;
        unboxedSum += u;
        ++measured;
        std::printf("%s\t%.2f\t%.2f\t%.3f\n", argv[m], u, b, b / u);
    }
    std::printf("all %d models\t%.2f\t%.2f\t%.3f\n", measured, unboxedSum, boxedSum, boxedSum / unboxedSum);
    unlink(out.c_str());
    unlink(verdict.c_str());
    rmdir(folder);
    return measured > 0 ? 0 : 1;
}
