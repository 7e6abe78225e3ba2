#pragma once
// The web engine, loaded on first use rather than at exec (web_engine.cpp).

namespace quova {

// Loads the engine now, if it is not loaded yet. A program that cannot load
// it says so and ends with exit code 101.
void load_web_engine();

// The engine's function of that name; the program ends, as above, when it has none.
void* web_engine_function(const char* name);

}  // namespace quova
