// The models of the editor's scale benchmark, as OBJ files nobody has to
// download: N boxes, each an OBJ group of its own (so a part of its own in
// the editor), on a square grid; and one mesh of about a million triangles.
//   generate_models <folder>    writes parts-2000.obj, parts-10000.obj, mesh-1m.obj

#include <cstdio>
#include <string>

namespace {

bool boxes(const std::string& path, int count)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    int side = 1;
    while (side * side < count) ++side;
    for (int i = 0; i < count; ++i)
    {
        const double x = (i % side) * 2.0, y = (i / side) * 2.0, h = 0.4 + (i % 7) * 0.1;
        std::fprintf(out, "g part_%d\n", i);
        for (int c = 0; c < 8; ++c)
        {
            std::fprintf(out, "v %g %g %g\n", x + (c & 1 ? 0.8 : 0.0), y + (c & 2 ? 0.8 : 0.0), c & 4 ? h : 0.0);
        }
        const int b = i * 8;
        const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
        for (const auto& f : faces) std::fprintf(out, "f %d %d %d %d\n", b + f[0], b + f[1], b + f[2], b + f[3]);
    }
    return std::fclose(out) == 0;
}

bool mesh(const std::string& path, int side)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "g terrain\n");
    for (int j = 0; j <= side; ++j)
    {
        for (int i = 0; i <= side; ++i)
        {
            std::fprintf(out, "v %g %g %g\n", i * 0.1, j * 0.1, 0.3 * ((i * 7 + j * 13) % 11) / 11.0);
        }
    }
    for (int j = 0; j < side; ++j)
    {
        for (int i = 0; i < side; ++i)
        {
            const int a = j * (side + 1) + i + 1, b = a + 1, c = a + side + 1, d = c + 1;
            std::fprintf(out, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
        }
    }
    return std::fclose(out) == 0;
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // 708 x 708 squares of two triangles: 1,002,528 triangles.
    return boxes(folder + "/parts-2000.obj", 2000) && boxes(folder + "/parts-10000.obj", 10000) &&
                   mesh(folder + "/mesh-1m.obj", 708)
               ? 0
               : 1;
}
