#pragma once

// A pseudo-random integer in 0..n-1 from the runtime generator; 0 when n <= 0. Not for anything
// network peers must agree on (that comes from the rules' random table).
int uti_random(int n);
