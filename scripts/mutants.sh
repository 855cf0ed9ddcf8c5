#!/usr/bin/env bash
# Plays deliberately broken copies of the game against the unit tests, the
# fuzzer and end-to-end cases, and tells which check catches each, and how
# fast.
#
# Usage: scripts/mutants.sh [FUZZ_SECONDS] [SEEDS]
#        scripts/mutants.sh --check [BUILD_DIR]
#   FUZZ_SECONDS  fuzzing time per copy, at least 1 (default 60)
#   SEEDS         seed directory for the fuzzer (default tests/fuzz/corpus;
#                 an empty directory shows what the fuzzer finds unaided)
#   --check       builds and runs nothing: tells whether every copy still
#                 applies to the files as they are in this tree, committed
#                 or not (the tree being built is the one the copies must
#                 fit), naming each that does not; with BUILD_DIR, also
#                 whether the cases each copy names are among the tests
#                 there (a name matching none would make ctest fail, and
#                 the copy count as caught). The mutants_apply test runs it.
#   QEROVIN_MUTANTS (environment) a regular expression: only the copies
#                 whose names match it are played.
#
# Run by hand, not in CI: a copy that survives costs FUZZ_SECONDS plus a
# test run. The committed tree is cloned into a scratch directory, so the
# working tree is never touched and half-done edits play no part. The real
# code is checked first (nothing may catch it), then each broken copy: one
# literal replacement in one product file, which must match exactly once,
# so that a copy that no longer applies stops the script instead of
# silently testing the real code. A copy of the combat or the game data
# (combat/, game/) plays the unit tests and the fuzzer; a copy may also
# name, as a CTest regular expression, the end-to-end cases it plays, which
# are what can see the menu, the window and a real terminal, and then
# "sanitize" to play them in a build under AddressSanitizer and
# LeakSanitizer (configured only if a copy asks for it). A case that
# waits in vain gives up after QEROVIN_E2E_TIMEOUT seconds (30). Needs what
# scripts/fuzz.sh needs, and what the tests need (scripts/setup.sh).
set -euo pipefail

check=no
if [ "${1:-}" = --check ]; then
  check=yes
  check_build=${2:-}
  set --
fi
seconds=${1:-60}
# scripts/fuzz.sh refuses 0, which libFuzzer would take for no limit.
[[ $seconds =~ ^0*[1-9][0-9]*$ ]] || { echo "mutants: FUZZ_SECONDS must be a positive whole number" >&2; exit 2; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seeds=${2:+$(cd "$2" && pwd)}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}

names=() files=() finds=() replaces=() cases=() builds=()
mutant() { # name file find replace [end-to-end cases [sanitize]]
  names+=("$1") files+=("$2") finds+=("$3") replaces+=("$4") cases+=("${5:-}") builds+=("${6:-}")
}

mutant hero_never_dies combat/combat.cpp \
  'if (hero.health == 0) running = false;' \
  'if (hero.health < 0) running = false;'
mutant mana_refused_at_its_cost combat/effects.cpp \
  'if (hero.mana - spell.mana_cost < 0) {' \
  'if (hero.mana - spell.mana_cost <= 0) {'
mutant zone_hits_first_enemy_only combat/effects.cpp \
  'for (Ennemy& e : combat_list) spell_damage(e, spell);' \
  'if (!combat_list.empty()) spell_damage(combat_list.front(), spell);'
mutant health_goes_negative combat/effects.cpp \
  'health = health >= damage ? health - damage : 0;' \
  'health -= damage;'
mutant dead_enemy_stays combat/combat.cpp \
  '[](const Ennemy& e) { return e.health == 0; }),' \
  '[](const Ennemy& e) { return e.health < 0; }),'
mutant enemies_not_fresh_next_fight combat/combat.cpp \
  'std::vector<Ennemy> combat_list = {roster[1], roster[2]};' \
  'static std::vector<Ennemy> combat_list = {roster[1], roster[2]};'
mutant dead_hero_not_replaced combat/combat.cpp \
  'if (hero.health <= 0) {' \
  'if (hero.health < 0) {'
mutant wounded_hero_healed_next_fight combat/combat.cpp \
  'if (hero.health <= 0) {' \
  'if (hero.health < hero.max_health) {'
mutant enemy_acts_a_tick_early combat/combat.cpp \
  'if (combat_list[i].speed == 0) {' \
  'if (combat_list[i].speed == 1) {'
mutant end_of_input_skips_the_tick combat/combat.cpp \
  'player_turn(hero, combat_list, running, choice);' \
  'player_turn(hero, combat_list, running, choice); if (input_ended()) return;'
mutant no_death_check_after_hero_turn combat/combat.cpp \
  $'check_deads(hero, combat_list, running);\n            init_speed(hero);' \
  'init_speed(hero);'
mutant target_one_past_the_end combat/effects.cpp \
  'static_cast<std::size_t>(index) >= combat_list.size());' \
  'static_cast<std::size_t>(index) > combat_list.size());'
mutant left_at_target_prompt_refunded combat/effects.cpp \
  $'        Ennemy* target = choose_target(combat_list);\n        if (target == nullptr) return;\n' \
  $'        Ennemy* target = choose_target(combat_list);\n        if (target == nullptr) { inc_mana(hero, spell.mana_cost); return; }\n'
mutant pays_damage_not_cost combat/effects.cpp \
  'inc_mana(hero, -spell.mana_cost);' \
  'inc_mana(hero, -spell.damage);'
mutant sure_spell_can_miss combat/ennemy_turn.cpp \
  'if (random_success(spell.precision)) {' \
  'if (random_success(spell.precision * 0.95f)) {'
mutant enemy_casts_first_spell_only combat/ennemy_turn.cpp \
  'return enemy.spells[static_cast<std::size_t>(index)];' \
  'return enemy.spells[static_cast<std::size_t>(index) * 0];'
mutant hit_by_first_spells_precision combat/ennemy_turn.cpp \
  'if (random_success(spell.precision)) {' \
  'if (random_success(enemy.spells.front().precision)) {'
mutant overflow_vs_health_alone combat/effects.cpp \
  'health = health >= damage - shield ? health - (damage - shield) : 0;' \
  'health = health >= damage ? health - (damage - shield) : 0;'
mutant countdown_reset_each_fight combat/combat.cpp \
  $'reset_input();\n    combat(hero, combat_list);' \
  $'reset_input();\n    init_speed(hero);\n    combat(hero, combat_list);'
mutant escape_by_first_menace combat/combat.cpp \
  'if (e.menace < m) m = e.menace;' \
  'if (&e == &combat_list.front()) m = e.menace;'
mutant number_judged_by_whole_word combat/input.cpp \
  'if (!digits || magnitude > (negative ? limit : limit - 1)) {' \
  'if (!digits || !(c == traits::eof() || is_space(c)) || magnitude > (negative ? limit : limit - 1)) {'
# At a terminal: a skipped word's blank read too waits for the next line;
# an end of input that stdio keeps ends every later fight at once.
mutant skipped_word_waits_for_next_line combat/input.cpp \
  $'        while (c != traits::eof() && !is_space(c)) c = in.snextc();\n        if (c == traits::eof())' \
  $'        while (c != traits::eof() && !is_space(c)) c = in.snextc();\n        if (c != traits::eof()) c = in.snextc();\n        if (c == traits::eof())' \
  'e2e\.terminal$'
mutant end_of_input_kept_by_stdio combat/input.cpp \
  $'    std::clearerr(stdin);  // stdio keeps its own end-of-file mark\n' '' \
  'e2e\.terminal$'
# The menu's keys.
mutant return_presses_nothing menu/main_menu.cpp $'        case KEY_ENTER:\n' '' 'e2e\.keyboard$'
mutant keypad_enter_presses_nothing menu/main_menu.cpp $'        case KEY_KP_ENTER:\n' '' 'e2e\.keyboard$'
mutant space_presses_nothing menu/main_menu.cpp \
  'case KEY_SPACE: pressed = focus.button; break;' 'case KEY_SPACE: break;' 'e2e\.keyboard$'
mutant tab_moves_nothing menu/main_menu.cpp \
  $'        case KEY_TAB: focus.button = key.shift ? PLAY : QUIT; break;\n' '' 'e2e\.keyboard$'
mutant shift_tab_moves_to_quit menu/main_menu.cpp \
  'focus.button = key.shift ? PLAY : QUIT;' 'focus.button = QUIT;' 'e2e\.keyboard$'
mutant down_moves_nothing menu/main_menu.cpp \
  $'        case KEY_DOWN: focus.button = QUIT; break;\n' '' 'e2e\.keyboard$'
mutant up_moves_nothing menu/main_menu.cpp \
  $'        case KEY_UP: focus.button = PLAY; break;\n' '' 'e2e\.keyboard$'
mutant mark_shown_only_on_a_move menu/main_menu.cpp \
  'if (focus.button != before.button || !before.shown) request_redraw();' \
  'if (focus.button != before.button) request_redraw();' 'e2e\.keyboard$'
mutant focus_stays_after_a_fight menu/main_menu.cpp \
  $'    start_fight(hero, roster);\n    focus.button = PLAY;\n' $'    start_fight(hero, roster);\n' \
  'e2e\.keyboard$'
# The window round a fight.
mutant close_request_in_fight_forgotten menu/main_menu.cpp \
  'if (come_back_after_fight(desktop)) running = false;' 'come_back_after_fight(desktop);' 'close_mid_fight$'
mutant idle_menu_spins menu/x11_presses.cpp 'int timeout_ms = -1;' 'int timeout_ms = 0;' 'e2e\.idle$'
# Where a press was made, with no pointer motion taken.
mutant press_places_never_read menu/x11_presses.cpp \
  'place_coming_presses(read_queue(x11).presses);' 'place_coming_presses({});' 'window_tests$'
mutant unread_press_placed_where_pointer_was menu/window_events.cpp \
  'press.unplaced = events.ask_for_unplaced;' 'press.unplaced = false;' 'window_tests$'
mutant pointer_motion_taken menu/x11_presses.cpp \
  'attributes.your_event_mask & ~PointerMotionMask' 'attributes.your_event_mask' 'window_tests$'
mutant no_activation_asked_after_fight menu/x11_way_round.cpp \
  $'    send_to_window_manager(x11, x11.atoms.net_active_window, 1, user_time, None, 0);\n' '' \
  'round_trip$'
# A new picture each fight, the one before never freed.
mutant kept_picture_never_freed menu/x11_kept_picture.cpp \
  'if (kept.pixmap == None) {' 'if (true) {' 'quick_fights$'
# Native Wayland: where a press right after the pointer entered lands,
# full screen again after a fight, the first frame at the screen's size.
mutant wayland_enter_axes_swapped menu/wayland_desktop.cpp \
  'place_pointer(wl_fixed_to_double(x), wl_fixed_to_double(y));' \
  'place_pointer(wl_fixed_to_double(y), wl_fixed_to_double(x));' 'kwin_no_x11\.wayland_round_trip$'
mutant wayland_enter_x_dropped menu/window_events.cpp \
  $'void place_pointer(double x, double y) {\n    events.pointer_x = x;\n' \
  $'void place_pointer(double x, double y) {\n    static_cast<void>(x);\n' 'kwin_no_x11\.wayland_round_trip$'
mutant wayland_enter_y_dropped menu/window_events.cpp \
  $'    events.pointer_x = x;\n    events.pointer_y = y;\n}\n\nvoid place_coming_presses' \
  $'    events.pointer_x = x;\n    static_cast<void>(y);\n}\n\nvoid place_coming_presses' \
  'kwin_no_x11\.wayland_round_trip$'
mutant wayland_not_full_screen_after_fight menu/wayland_desktop.cpp \
  'glfwSetWindowMonitor(window, monitor, 0, 0, size.width, size.height, size.refresh_rate);' \
  'static_cast<void>(size);' \
  '_no_x11\.wayland_round_trip$'
mutant wayland_first_frame_at_start_size menu/main.cpp \
  $'    choose_first_window_size(desktop, width, height);\n' '' '_no_x11\.wayland_round_trip$'
mutant wayland_seat_never_released menu/wayland_desktop.cpp \
  $'    let_go_of_pointer(record(desktop));\n' '' '_no_x11\.wayland_round_trip$'
# What the game makes on the Wayland connection itself, left behind: only
# the sanitizers see it (mutter's case; KWin's lets GLFW's leak pass).
mutant wayland_registry_never_destroyed menu/wayland_desktop.cpp \
  $'    }\n    wl_registry_destroy(registry);\n' $'    }\n' 'mutter_no_x11\.wayland_round_trip$' sanitize
# weston's fade empties the shown-again window's input region.
mutant wayland_input_region_left_empty menu/wayland_desktop.cpp \
  'if (wayland.window != nullptr) wl_surface_set_input_region(wayland.window, nullptr);' '' \
  'e2e\.weston_no_x11\.wayland_round_trip$'
mutant wayland_seat_never_looked_for menu/wayland_desktop.cpp \
  'return listed && !has_seat;' 'return listed && has_seat && !has_seat;' 'e2e\.weston_no_seat\.no_seat$'
mutant wayland_lost_compositor_unsaid menu/wayland_desktop.cpp \
  'if (wl_display_get_error(wayland.display) != 0) end_on_lost_display();' \
  'if (wl_display_get_error(wayland.display) < 0) end_on_lost_display();' '_no_x11\.display_lost_(at_menu|in_fight)$'
# The harness: mutants.sh --check itself.
mutant check_passes_a_copy_that_does_not_apply scripts/mutants.sh \
  $'      broken=$((broken + 1))\n    elif cmp' $'      :\n    elif cmp' 'mutants_check$'
mutant check_passes_a_case_that_names_no_test scripts/mutants.sh \
  $'grep -Eq -- "${cases[$i]}" <<<"$tests"; then\n' $'false; then\n' 'mutants_check$'
# The e2e harness: skips, the evidence of a failure, the desktops' traits.
mutant skip_passes tests/e2e/lib.sh \
  $'  echo "skipped ($case_name): $*"\n  exit 77\n' $'  echo "skipped ($case_name): $*"\n  exit 0\n' \
  'e2e_harness$'
mutant missing_tool_unchecked tests/e2e/lib.sh \
  $'\nneed_tools cc xdotool xwininfo xprop "$import" "$convert"\n' $'\n' 'e2e_harness$'
mutant missing_trait_unchecked tests/e2e/lib.sh $'  need_traits window_manager\n' '' 'e2e_harness$'
mutant missing_desktop_program_fails scripts/with-desktop.sh \
  $'is not installed (scripts/setup.sh installs it)"\n      exit 77\n' \
  $'is not installed (scripts/setup.sh installs it)"\n      exit 1\n' 'e2e_harness$'
mutant failed_case_leaves_no_evidence tests/e2e/lib.sh \
  $'  [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || keep_work\n' '' 'e2e_harness$'
mutant passed_case_kept tests/e2e/lib.sh \
  $'  [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || keep_work\n' $'  keep_work\n' 'e2e_harness$'
mutant desktop_log_not_kept tests/e2e/lib.sh \
  $'then cp "$QEROVIN_DESKTOP_LOG" "$kept/desktop.log" || true; fi\n' $'then :; fi\n' 'e2e_harness$'
mutant failed_desktop_leaves_no_evidence scripts/with-desktop.sh \
  $'did not start" >&2\n    keep_work "$work" "$desktop"\n' $'did not start" >&2\n' 'e2e_harness$'
mutant dialog_of_any_desktop_counted tests/e2e/lib.sh \
  '          if (q == root) { print p; break }' '          { print p; break }' 'e2e_harness$'
mutant own_dialog_unseen tests/e2e/lib.sh \
  $'\'index(ours, " " $1 " ")\'' $'\'0\'' 'e2e_harness$'
mutant no_x11_desktop_taken_for_x11 scripts/with-desktop.sh \
  '[kwin_no_x11]="window_manager composites no_x11 ' '[kwin_no_x11]="window_manager composites ' \
  'e2e\.kwin_no_x11\.wayland_round_trip$'
mutant screen_never_shot scripts/with-desktop.sh \
  '[openbox]="window_manager reparents ewmh client_list full_screen input=xtest absolute_pointer shot=root"' \
  '[openbox]="window_manager reparents ewmh client_list full_screen input=xtest absolute_pointer shot=none"' \
  'e2e\.openbox\.round_trip$'
# Window managers that come and go.
# A window manager that names itself nowhere (xmonad's default), taken for
# none; the keyboard kept by the window that took it itself; full screen
# taken from the property and not asked again (i3 leaves the window off
# its list).
mutant unnamed_wm_taken_for_none menu/x11_window_manager.cpp \
  'found.running = found.owner != None || redirected(x11);' 'found.running = found.owner != None;' \
  'e2e\.xmonad\.round_trip$'
mutant focus_never_given_back menu/x11_way_round.cpp $'    give_focus_back(x11);\n' '' 'e2e\.xmonad\.round_trip$'
mutant full_screen_not_asked_again menu/x11_way_round.cpp \
  $'        send_to_window_manager(x11, x11.atoms.net_wm_state, 0, static_cast<long>(x11.atoms.net_wm_state_fullscreen), 0, 1);\n' \
  '' 'e2e\.i3\.round_trip$'
mutant placing_not_waited_for menu/x11_way_round.cpp 'return shown && placed;' 'return shown;' \
  'e2e\.awesome\.quick_fights$'
mutant focus_taken_as_of_before_the_let_go menu/x11_way_round.cpp \
  $'        const bool managed = !on_its_own || read_wm_state(x11) != WithdrawnState;\n        if (managed) {\n            XWithdrawWindow(x11.display, x11.window, DefaultScreen(x11.display));\n            XFlush(x11.display);\n            wait_until(x11, deadline, [&] { return window_manager_let_go(x11); });\n        }\n        // Marked once it has let go: letting the window go, it gave the\n        // keyboard to one of its own (xmonad does), as of a later time\n        // than any mark made before, and the server takes no older focus.\n        const Time time = mark_with_server(x11, deadline);\n' \
  $'        const Time time = mark_with_server(x11, deadline);\n        const bool managed = !on_its_own || read_wm_state(x11) != WithdrawnState;\n        if (managed) {\n            XWithdrawWindow(x11.display, x11.window, DefaultScreen(x11.display));\n            XFlush(x11.display);\n            wait_until(x11, deadline, [&] { return window_manager_let_go(x11); });\n        }\n' \
  'e2e\.xmonad\.kept_picture_covered$'
mutant lost_map_trusted menu/x11_way_round.cpp \
  'if (!shown && (!viewable(x11) || read_wm_state(x11) != NormalState)) return false;' \
  'if (!shown && !viewable(x11)) return false;' 'test_wm\.window_manager_hangs$'
mutant dead_wm_check_window_trusted menu/x11_window_manager.cpp \
  'found.running = found.owner != None || redirected(x11);' \
  'found.running = found.owner != None || redirected(x11) || supporting_window(x11, x11.root) != None;' \
  'window_manager_(goes|killed)$'
mutant any_live_window_taken_for_wm_check menu/x11_window_manager.cpp \
  'found.running = found.owner != None || redirected(x11);' \
  'const Window named = supporting_window(x11, x11.root); XWindowAttributes named_attributes; found.running = found.owner != None || redirected(x11) || (named != None && XGetWindowAttributes(x11.display, named, &named_attributes) != 0);' \
  'window_manager_killed$'
mutant quit_deaf_to_the_frame menu/x11_way_round.cpp \
  $'        XSelectInput(x11.display, x11.leaving_frame, StructureNotifyMask);\n' '' 'quit_frame_held$'
mutant quit_before_the_frame_goes menu/x11_way_round.cpp \
  'wait_for_frame_gone(x11, Clock::now() + FRAME_GONE_LIMIT);' \
  'wait_for_frame_gone(x11, Clock::now());' 'quit_frame_held$'
mutant lost_map_not_made_again menu/x11_way_round.cpp \
  $'    place_on_monitor(x11, area);\n    XMapRaised(x11.display, x11.window);\n    drop_picture(x11);\n' \
  $'    place_on_monitor(x11, area);\n    drop_picture(x11);\n' 'window_manager_killed$'
mutant lost_placing_not_made_again menu/x11_way_round.cpp \
  $'    place_on_monitor(x11, area);\n    XMapRaised(x11.display, x11.window);\n    drop_picture(x11);\n' \
  $'    XMapRaised(x11.display, x11.window);\n    drop_picture(x11);\n' 'window_manager_killed$'
mutant desktop_asked_after_first_fight_only menu/x11_way_round.cpp \
  $'        x11.window_manager = find_window_manager(x11);\n        x11.window_manager_just_asked = true;' \
  $'        static const Window first_answer = find_window_manager(x11);\n        x11.window_manager = first_answer;\n        x11.window_manager_just_asked = true;' \
  'window_manager_replaced$'
mutant desktop_followed_until_first_fight_only menu/x11_way_round.cpp \
  $'        x11.window_manager_just_asked = false;\n' '' 'window_manager_replaced$'
# The way back has one deadline, past which the window carries on alone
# (e2e window_manager_hangs stops the window manager during the fight); a
# window manager that came and dropped the first map is asked once more.
mutant way_back_waits_each_their_own_limit menu/x11_way_round.cpp \
  $'wait_asking_on_exposures(x11, deadline, true, [&] {\n' \
  $'wait_asking_on_exposures(x11, Clock::now() + WAY_BACK_LIMIT, true, [&] {\n' 'window_manager_hangs$'
mutant never_carries_on_alone menu/x11_way_round.cpp \
  'if (!finish_mapping_again(x11, area, end, deadline, placed)) carry_on_alone(x11, area, end);' \
  'finish_mapping_again(x11, area, end, deadline, placed);' 'window_manager_hangs$'
mutant refusing_window_manager_not_asked_again menu/x11_way_round.cpp \
  $'            x11.refused_by = running;\n            x11.window_manager.running = false;\n' \
  $'            x11.refused_by = running;\n' 'window_manager_comes$'
# Not listed: a mark's answer taken from an older mark (read_queue's serial
# test dropped) fails no case. A GLFW poll takes each answer before the next
# mark is sent, unless a wait for one timed out, as behind a server grab
# held past the way back's deadline, which no case makes.

# The scripts and the setup: the harness scripts' statuses, test.sh's
# passes, apt_get, find_mirror and debian/rules.
# shellcheck disable=SC2016 # the copies are shell, awk and make, unexpanded
{
mutant with_xvfb_swallows_the_status scripts/with-xvfb.sh \
  '"$@" || status=$?' '"$@" || true' '^scripts\.with_xvfb$'
mutant test_sh_goes_on_past_a_failing_ctest scripts/test.sh \
  'ctest --test-dir "$build" --output-on-failure -j "$jobs" --output-junit "$report"' \
  'ctest --test-dir "$build" --output-on-failure -j "$jobs" --output-junit "$report" || true' '^scripts\.test_sh$'
mutant test_sh_leaves_the_window_to_the_cache scripts/test.sh \
  $'\n  -DQEROVIN_WINDOW=ON -DQEROVIN_FUZZ=OFF)' $'\n  -DQEROVIN_FUZZ=OFF)' '^scripts\.test_sh$'
mutant test_sh_takes_a_build_with_fewer_tests scripts/test.sh \
  'missing=$(comm -23 "$work/tree.txt" "$work/defined.txt")' 'missing=' '^scripts\.test_sh$'
mutant test_sh_takes_a_run_of_fewer_tests scripts/test.sh \
  'missing=$(cut -f 2 "$work/ran.txt" | sort -u | comm -23 "$work/defined.txt" -)' 'missing=' '^scripts\.test_sh$'
mutant test_sh_takes_a_tree_without_window_tests scripts/test.sh \
  'grep -qxF "$name" "$work/tree.txt" || fail' 'true || fail' '^scripts\.test_sh$'
mutant test_sh_passes_skips_under_ci scripts/test.sh \
  '[ -z "${CI:-}" ] || fail' 'true || fail' '^scripts\.test_sh$'
mutant fuzz_sh_passes_on_a_broken_rule scripts/fuzz.sh \
  $'  ls -l "$work/artifacts" >&2\n  exit 1' $'  ls -l "$work/artifacts" >&2\n  exit 0' '^scripts\.fuzz$'
mutant apt_get_failed_install_passes scripts/common.sh \
  $'    return "$status"\n' $'    return 0\n' '^apt_lock$'
mutant apt_get_retries_without_a_pause scripts/common.sh $'      sleep 5\n' '' '^apt_lock$'
mutant apt_lock_test_skips_for_a_user tests/apt_lock_test.sh \
  '  command -v sudo >/dev/null || fail "apt needs root' '  exit 77; command -v sudo >/dev/null || fail "apt needs root' \
  '^scripts\.apt_lock_as_user$'
mutant mirror_options_read_as_the_uri scripts/common.sh \
  'if ($2 ~ /^\[/) { for' 'if (0) { for' '^find_mirror$'
mutant mirror_one_line_key_unread scripts/common.sh \
  'if (option[k] ~ /^signed-by=/)' 'if (option[k] ~ /^no-such-option=/)' '^find_mirror$'
mutant mirror_deb822_key_unread scripts/common.sh \
  $'      tolower($1) == "signed-by:" { other_key = $2 !~ debian_key }\n' '' '^find_mirror$'
mutant mirror_entry_switched_off_taken scripts/common.sh \
  $'      tolower($1) == "enabled:" { off = tolower($2) == "no" }\n' '' '^find_mirror$'
mutant rules_override_checks_unprobed debian/rules \
  'lintian-explain-tags $(override_checks) >/dev/null 2>&1 && echo yes;' 'echo yes;' '^debian_rules$'
mutant rules_without_lintian_by_no_release debian/rules \
  '{ [ -z "$$release" ] || [ "$$release" -ge 13 ]; } && echo yes;' 'echo yes;' '^debian_rules$'
}
# The game's own: a failed write, Escape after a fight, the left button
# alone, high buttons, a monitor unplugged during a fight, the log level.
mutant fight_reads_after_failed_write combat/input.cpp \
  $'    if (output_failed()) return false;\n' ''
mutant tick_plays_on_after_failed_write combat/combat.cpp \
  'i < combat_list.size() && !output_failed();)' 'i < combat_list.size();)'
# Caught by the case's timeout: the hero's turns come round unseen forever.
mutant fight_plays_on_after_failed_write combat/combat.cpp \
  'while (running && !output_failed()) {' 'while (running) {'
mutant menu_back_after_failed_write menu/main_menu.cpp \
  $'    if (output_failed()) {\n        running = false;\n        return;\n    }\n' '' 'e2e\.full_output$'
mutant failed_write_reported_as_success menu/main.cpp \
  $'                             "the game ends\\n");\n        return 1;' \
  $'                             "the game ends\\n");\n        return 0;' 'e2e\.full_output$'
mutant escape_only_before_first_fight menu/desktop.cpp \
  $'    SetExitKey(KEY_ESCAPE);\n    return close_requested;' '    return close_requested;' 'e2e\.keyboard$'
mutant other_buttons_press menu/window_events.cpp \
  'if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) return;' \
  'if (action != GLFW_PRESS) return;' 'window_tests$'
mutant other_buttons_press_places_kept menu/x11_protocol.cpp \
  ' && event->xbutton.button == Button1) {' ') {' 'window_tests$'
mutant high_button_shift_unguarded menu/x11_protocol.cpp \
  'button >= Button1 && button <= Button5 ? Button1Mask << (button - Button1) : 0' \
  'Button1Mask << (button - Button1)' 'window_tests$'
mutant unplugged_monitor_used_after_fight menu/wayland_desktop.cpp \
  $'    }\n    return glfwGetPrimaryMonitor();' $'    }\n    return monitor;' \
  'monitor_unplugged$'
mutant info_log_never_shown menu/game_log.cpp \
  'if (std::strcmp(wanted, "info") == 0) return LOG_INFO;' '' 'e2e\.log_levels$'
mutant info_log_by_default menu/game_log.cpp \
  'if (wanted == nullptr) return LOG_WARNING;' 'if (wanted == nullptr) return LOG_INFO;' 'e2e\.log_levels$'
# A window that does not open: one line of the game's own, naming what was
# tried; the libraries' lines only when asked for.
mutant start_chatter_written menu/game_log.cpp \
  'if (log.starting && log.level >= LOG_WARNING && level == LOG_WARNING) {' 'if (false) {' 'e2e\.no_display$'
mutant start_chatter_dropped_when_asked menu/game_log.cpp \
  'if (log.starting && log.level >= LOG_WARNING && level == LOG_WARNING) {' \
  'if (log.starting && level == LOG_WARNING) {' 'e2e\.no_display$'
mutant wayland_chatter_written menu/wayland_desktop.cpp \
  $'    wl_log_set_handler_client(pass_on_wayland_log);\n' '' 'e2e\.no_display$'
mutant no_window_line_names_nothing menu/desktop.cpp \
  'line += backend->say_not_found();' 'line += "no display answers";' 'e2e\.no_display$'
mutant missing_opengl_unsaid menu/desktop.cpp \
  '} else if (opengl_missing(error)) {' '} else if (false) {' 'e2e\.no_display$'
mutant wayland_missing_features_warned menu/game_log.cpp \
  'if (missing_feature(log.last_error.code) && level == LOG_WARNING) level = LOG_INFO;' '' \
  '_no_x11\.wayland_round_trip$'

# What the window tells the window manager (ICCCM, EWMH): played on the
# test window manager (tests/e2e/test_wm.c), where real ones let it pass.
mutant map_before_let_go menu/x11_way_round.cpp \
  $'    wait_until(x11, deadline, [&] { return window_manager_let_go(x11); });\n    // A window manager forgets' \
  $'    window_manager_let_go(x11);\n    // A window manager forgets' \
  'test_wm\.quick_fights$'
mutant shown_before_normal menu/x11_way_round.cpp \
  'return read_wm_state(x11) == NormalState &&' 'return' 'test_wm\.round_trip$'
# Every message that adds a state adds none: the second ask of full screen
# (finish_mapping_again) would make up for the first alone.
mutant full_screen_by_property_only menu/x11_window_manager.cpp \
  'event.xclient.data.l[1] = l1;' 'event.xclient.data.l[1] = type == x11.atoms.net_wm_state && l0 == 1 ? 0 : l1;' \
  'test_wm\.round_trip$'
mutant full_screen_by_message_only menu/x11_way_round.cpp \
  $'    set_item(x11.display, x11.window, x11.atoms.net_wm_state, XA_ATOM,\n             static_cast<long>(x11.atoms.net_wm_state_fullscreen));\n' \
  $'    XChangeProperty(x11.display, x11.window, x11.atoms.net_wm_state, XA_ATOM, 32, PropModeReplace, nullptr, 0);\n' \
  'test_wm\.window_manager_told$'
mutant state_source_as_second_state menu/x11_way_round.cpp \
  $'itself.\n    send_to_window_manager(x11, x11.atoms.net_wm_state, 1, static_cast<long>(x11.atoms.net_wm_state_fullscreen), 0, 1);' \
  $'itself.\n    send_to_window_manager(x11, x11.atoms.net_wm_state, 1, static_cast<long>(x11.atoms.net_wm_state_fullscreen), 1, 0);' \
  'test_wm\.window_manager_told$'
mutant activation_at_time_0 menu/x11_way_round.cpp \
  'x11.atoms.net_active_window, 1, user_time, None, 0);' 'x11.atoms.net_active_window, 1, 0, None, 0);' \
  'test_wm\.round_trip$'
mutant user_time_never_set menu/x11_way_round.cpp \
  $'    set_item(x11.display, x11.window, x11.atoms.net_wm_user_time, XA_CARDINAL, user_time);\n' '' \
  'test_wm\.window_manager_told$'
mutant compositor_bypassed menu/x11_way_round.cpp \
  'x11.atoms.net_wm_bypass_compositor, XA_CARDINAL, 2);' 'x11.atoms.net_wm_bypass_compositor, XA_CARDINAL, 1);' \
  'e2e\.menu$'
mutant bypass_deleted menu/x11_way_round.cpp \
  $'    set_item(x11.display, x11.window, x11.atoms.net_wm_bypass_compositor, XA_CARDINAL, 2);\n' \
  $'    XDeleteProperty(x11.display, x11.window, x11.atoms.net_wm_bypass_compositor);\n' \
  'e2e\.menu$'

# The picture kept for the way back: a child window let go of once the
# window is back, and no picture of a menu that changes (one pixmap for
# all fights: kept_picture_never_freed, above).
mutant picture_kept_though_menu_changed menu/main_menu.cpp \
  '{!focus.shown || focus.button == PLAY, buttons_area(menu),' '{true, buttons_area(menu),' \
  'kept_picture$'
mutant picture_window_never_destroyed menu/x11_kept_picture.cpp \
  $'        XDestroyWindow(x11.display, kept.part);\n' '' 'kept_picture$'
# Nor a picture of which part was not the window's own to copy (another
# client's window covered it).
mutant picture_shown_though_covered menu/x11_kept_picture.cpp \
  ' || news.picture_covered || ' ' || ' 'kept_picture_covered$'
# The picture kept across a change of the screen's size, the menu laid
# out for the old one; on a bare server, the window left at the old size.
mutant screen_resize_unheard menu/x11_way_round.cpp \
  'attributes.your_event_mask | StructureNotifyMask' 'attributes.your_event_mask' 'e2e\.screen_size_(managed|bare)$'
# On a bare server the window left at the screen's old size, after a fight
# or at the menu.
mutant bare_resize_unfollowed_after_fight menu/x11_way_round.cpp \
  'if (!x11.withdrawn) follow_screen_size(x11);' '' 'e2e\.screen_size_bare$'
mutant bare_resize_unfollowed_at_menu menu/x11_presses.cpp \
  $'    follow_screen_size(x11);\n    if (XEventsQueued' '    if (XEventsQueued' 'e2e\.screen_size_bare$'
# A dialog the window manager started detached, out of the desktop's tree.
mutant detached_dialog_unseen tests/e2e/lib.sh \
  $'    ! carries_desktop_mark "$pid" || dialogs+=" $(ps -o pid=,args= -p "$pid")"\n' $'    :\n' \
  'e2e_harness$'
# The idle menu woken by a short timeout, not by events.
mutant idle_menu_wakes_each_ms menu/x11_presses.cpp 'int timeout_ms = -1;' 'int timeout_ms = 1;' 'e2e\.idle$'

# QEROVIN_MUTANTS, a regular expression, plays only the copies whose names
# match it (the real code still first, against the cases they name): for
# the copies a change adds, once the whole table has been made.
if [ "$check" = no ] && [ -n "${QEROVIN_MUTANTS:-}" ]; then
  kept=()
  for i in "${!names[@]}"; do
    [[ ! ${names[$i]} =~ $QEROVIN_MUTANTS ]] || kept+=("$i")
  done
  [ "${#kept[@]}" -gt 0 ] || { echo "mutants: no copy's name matches '$QEROVIN_MUTANTS'" >&2; exit 2; }
  for list in names files finds replaces cases builds; do
    declare -n whole=$list
    picked=()
    for i in "${kept[@]}"; do picked+=("${whole[$i]}"); done
    whole=("${picked[@]}")
    unset -n whole
  done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/combat-qerovin-mutants.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Replaces the one occurrence of FIND in FILE by REPLACE, literally.
apply() { # file find replace
  FIND=$2 REPLACE=$3 perl -0777 -i -pe '
    my $n = () = /\Q$ENV{FIND}\E/g;
    die "occurs $n times\n" if $n != 1;
    s/\Q$ENV{FIND}\E/$ENV{REPLACE}/;' "$1"
}

if [ "$check" = yes ]; then
  # Each copy on a file of its own in the scratch directory, so that the
  # tree is never written to.
  tests=
  if [ -n "$check_build" ]; then
    # Listed from a copy of its test files: ctest, even when it only lists,
    # writes its log there, which would be the log of the run this check
    # may be part of.
    mkdir "$scratch/tests"
    (cd "$check_build" && find . -name CTestTestfile.cmake -exec cp --parents -t "$scratch/tests" {} +)
    tests=$(ctest --test-dir "$scratch/tests" -N | sed -n 's/^ *Test *#[0-9]*: //p')
    [ -n "$tests" ] || { echo "mutants: no tests in $check_build" >&2; exit 1; }
  fi
  broken=0
  for i in "${!names[@]}"; do
    if [ ! -f "$root/${files[$i]}" ]; then
      echo "mutants: ${names[$i]} names ${files[$i]}, which does not exist" >&2
      broken=$((broken + 1))
      continue
    fi
    cp "$root/${files[$i]}" "$scratch/copy"
    if ! apply "$scratch/copy" "${finds[$i]}" "${replaces[$i]}" 2>"$scratch/apply.err"; then
      echo "mutants: ${names[$i]} no longer applies to ${files[$i]}: $(cat "$scratch/apply.err")" >&2
      echo "mutants: looked for: ${finds[$i]}" >&2
      broken=$((broken + 1))
    elif cmp -s "$root/${files[$i]}" "$scratch/copy"; then
      echo "mutants: ${names[$i]} changes nothing in ${files[$i]}" >&2
      broken=$((broken + 1))
    fi
    if [ -n "${builds[$i]}" ] && [ "${builds[$i]}" != sanitize ]; then
      echo "mutants: ${names[$i]} asks for a build that is not one: ${builds[$i]}" >&2
      broken=$((broken + 1))
    fi
    if [ -n "$tests" ] && [ -n "${cases[$i]}" ] && ! grep -Eq -- "${cases[$i]}" <<<"$tests"; then
      echo "mutants: ${names[$i]} names cases that match no test: ${cases[$i]}" >&2
      broken=$((broken + 1))
    fi
  done
  if [ "$broken" -ne 0 ]; then
    echo "mutants: $broken of ${#names[@]} copies are broken" >&2
    exit 1
  fi
  echo "mutants: all ${#names[@]} copies apply${tests:+, and name tests in $check_build}"
  exit 0
fi

src=$scratch/src
git clone -q "$root" "$src"
echo "mutants: $(git -C "$src" log -1 --format='%h %s'), scratch $scratch"
seeds=${seeds:-$src/tests/fuzz/corpus}

# Every copy must apply before any time is spent.
for i in "${!names[@]}"; do
  if ! apply "$src/${files[$i]}" "${finds[$i]}" "${replaces[$i]}" 2>"$scratch/apply.err"; then
    echo "mutants: ${names[$i]} no longer applies to ${files[$i]}: $(cat "$scratch/apply.err")" >&2
    echo "mutants: looked for: ${finds[$i]}" >&2
    exit 1
  fi
  git -C "$src" checkout -q -- "${files[$i]}"
done

build=$src/build
cmake -S "$src" -B "$build" -G Ninja -DBUILD_TESTING=ON -DQEROVIN_BENCH=OFF >/dev/null
sanitize_build=$src/build-sanitize
# The end-to-end cases that the copies played under the sanitizers name.
sanitize_cases=$(for i in "${!names[@]}"; do
  [ "${builds[$i]}" != sanitize ] || echo "${cases[$i]}"; done | sort -u | paste -sd '|')
[ -z "$sanitize_cases" ] || cmake -S "$src" -B "$sanitize_build" -G Ninja -DBUILD_TESTING=ON \
  -DQEROVIN_BENCH=OFF -DQEROVIN_SANITIZE=ON -DQEROVIN_WINDOW=ON >/dev/null

build_copy() { # [build directory]
  if ! cmake --build "${1:-$build}" >"$scratch/build.log" 2>&1; then
    tail -n 20 "$scratch/build.log" >&2
    echo "mutants: the tests do not build" >&2
    exit 1
  fi
}

# ctest ARGS... in the build directory $ctest_build (the plain one unless
# told), within a bound; sets tests_caught, tests_which, tests_seconds.
run_ctest() {
  local started=$EPOCHREALTIME status=0
  timeout 1800 ctest --test-dir "${ctest_build:-$build}" --no-tests=error "$@" >"$scratch/ctest.log" 2>&1 \
    || status=$?
  tests_seconds=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  tests_caught=no tests_which=-
  if [ "$status" -ne 0 ]; then
    tests_caught=yes
    # "  12 - CombatTest.HeroDeathEndsTheFightAfterTheTick (Failed)"; how
    # it failed is kept when it is not a plain failure (a crash, a timeout).
    local failed
    failed=$(sed -n '/tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) (\(.*\))$/\1 (\2)/p' \
      "$scratch/ctest.log" | sed 's/ (Failed)$//')
    local count
    count=$(printf '%s\n' "$failed" | grep -c . || true)
    tests_which=$(printf '%s\n' "$failed" | head -n 1)
    [ "$count" -gt 1 ] && tests_which="$tests_which +$((count - 1)) more"
    [ -n "$tests_which" ] || tests_which="ctest exit $status"
  else
    # A case that skips fails the test command under CI (scripts/test.sh),
    # so a copy that makes one skip is caught.
    local skipped
    skipped=$(sed -n '/did not run:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped)$/\1 (Skipped)/p' \
      "$scratch/ctest.log" | head -n 1)
    [ -z "$skipped" ] || tests_caught=yes tests_which=$skipped
  fi
}

# Sets unit_caught, unit_which, unit_seconds.
run_unit_tests() {
  run_ctest -L unit --timeout 60 -j "$(nproc)"
  unit_caught=$tests_caught unit_which=$tests_which unit_seconds=$tests_seconds
}
# The end-to-end cases whose names match $1, in the build directory $2 (the
# plain one unless told); sets e2e_caught, e2e_which, e2e_seconds.
run_e2e() { # cases [build directory]
  ctest_build=${2:-$build} run_ctest -R "$1" -j "$(nproc)"
  e2e_caught=$tests_caught e2e_which=$tests_which e2e_seconds=$tests_seconds
}

# Sets fuzz_caught, fuzz_runs, fuzz_seconds, fuzz_what.
run_fuzzer() {
  local status=0
  # Its work directory in the scratch one, so that nothing outlives the run.
  TMPDIR=$scratch timeout $((seconds + 600)) bash "$src/scripts/fuzz.sh" "$seconds" "$seeds" \
    >"$scratch/fuzz.out" 2>&1 || status=$?
  local summary
  summary=$(grep '^fuzz: .* executions in ' "$scratch/fuzz.out" | tail -n 1 || true)
  if [ -z "$summary" ]; then
    tail -n 20 "$scratch/fuzz.out" >&2
    echo "mutants: the fuzzer did not run" >&2
    exit 1
  fi
  # shellcheck disable=SC2001 # a capture group, which ${var//} has not
  fuzz_runs=$(sed 's/^fuzz: \([^ ]*\) executions.*/\1/' <<<"$summary")
  # shellcheck disable=SC2001 # a capture group, which ${var//} has not
  fuzz_seconds=$(sed 's/.* executions in \([0-9.]*\)s.*/\1/' <<<"$summary")
  fuzz_caught=no fuzz_what=-
  if [ "$status" -ne 0 ]; then
    fuzz_caught=yes
    local work
    work=$(sed -n 's/.*work directory \(.*\)$/\1/p' "$scratch/fuzz.out" | head -n 1)
    fuzz_what=$({ grep -m 1 -E '^rule broken|runtime error|^==[0-9]+== ?ERROR' "$work/fuzz.log" ||
      echo "fuzzer exit $status"; } | sed 's/^rule broken: //; s/^==[0-9]*== \{0,1\}ERROR: //' |
      cut -c 1-110)
    rm -rf "$work"
  fi
}

# Plays the copy now in the scratch clone: the unit tests and the fuzzer
# for a copy of FILE in combat/ or game/ (the only code they run), and the
# end-to-end cases that match CASES, if any; "-" for what it does not play.
play_copy() { # file cases [sanitize]
  local dir=$build
  [ "${3:-}" != sanitize ] || dir=$sanitize_build
  build_copy "$dir"
  unit_caught=- unit_which=- unit_seconds=- fuzz_caught=- fuzz_runs=- fuzz_seconds=- fuzz_what=-
  e2e_caught=- e2e_which=- e2e_seconds=-
  if [ "$dir" = "$build" ]; then
    case $1 in
      combat/* | game/* | "") run_unit_tests; run_fuzzer ;;
    esac
  fi
  [ -z "$2" ] || run_e2e "$2" "$dir"
}

table_line() { printf '| %-32s | %-4s | %-72s | %5s | %-3s | %-40s | %5s | %-4s | %9s | %5s |\n' "$@"; }
rows=()
row() {
  rows+=("$(table_line "$1" "$unit_caught" "$unit_which" "$unit_seconds" \
    "$e2e_caught" "$e2e_which" "$e2e_seconds" "$fuzz_caught" "$fuzz_runs" "$fuzz_seconds")")
}
found=()
false_alarm=0

echo "mutants: the real code"
# Every end-to-end case that some copy plays.
all_cases=$(printf '%s\n' "${cases[@]}" | grep . | sort -u | paste -sd '|')
play_copy "" "$all_cases"
row "(the real code)"
if [ "$unit_caught" = yes ] || [ "$fuzz_caught" = yes ] || [ "$e2e_caught" = yes ]; then
  false_alarm=1
  found+=("(the real code): unit tests: $unit_which; end-to-end: $e2e_which; fuzzer: $fuzz_what")
fi
if [ -n "$sanitize_cases" ]; then
  play_copy "" "$sanitize_cases" sanitize
  row "(the real code, sanitizers)"
  if [ "$e2e_caught" = yes ]; then
    false_alarm=1
    found+=("(the real code, sanitizers): end-to-end: $e2e_which")
  fi
fi

for i in "${!names[@]}"; do
  echo "mutants: ${names[$i]}"
  apply "$src/${files[$i]}" "${finds[$i]}" "${replaces[$i]}"
  play_copy "${files[$i]}" "${cases[$i]}" "${builds[$i]}"
  git -C "$src" checkout -q -- "${files[$i]}"
  row "${names[$i]}"
  [ "$fuzz_caught" = - ] || found+=("${names[$i]}: $fuzz_what")
done

echo
echo "Fuzzing up to ${seconds}s per copy from $(find "$seeds"/ -mindepth 1 -maxdepth 1 ! -name '.*' -printf . | wc -c) seeds ($seeds)."
echo
table_line "broken copy" "unit" "failing unit tests" "s" "e2e" "failing end-to-end cases" "s" "fuzz" "execs" "s"
table_line "" "" "" "" "" "" "" "" "" "" | sed 's/ /-/g'
printf '%s\n' "${rows[@]}"
echo
echo "What the fuzzer reported:"
printf '  %s\n' "${found[@]}"

if [ "$false_alarm" -ne 0 ]; then
  echo "mutants: the real code failed a check, so the table above means nothing" >&2
  exit 1
fi
