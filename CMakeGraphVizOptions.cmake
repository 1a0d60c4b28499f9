# What `cmake --graphviz` draws: the project's own targets and what each
# links, which is what each may include (CONTRIBUTING, "What may include
# what"). The tests and the system's libraries are left out.
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "_test$" "_tests$" "^test_support$" "^monitor_session$" "^board_sim_run$" "^wine_prefix$"
                            "^bench-" "^GTest::")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
